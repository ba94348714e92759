/*
 * Tests the debug menu's command queue table: the signed ticks-to-live of an order, the row built
 * from a queued server command, and the table drawn in a headless GUI from prepared rows or from a
 * world snapshot. Both inputs list the next order to run at the back, and the drawn table starts
 * from that order. The tests read the output through ImGui's text log, the vertex count of the
 * window's draw list and the edges of the drawn characters.
 */
#include "Simulation/FieldSim/Client/CommandQueueTable.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Segment.h"
#include "HeadlessGui.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "support/GuiReadback.h"

namespace {

TEST(CommandQueueTable, TicksToLiveNeverWrapsAround) {
    struct Case {
        u64 exec_tick, tick;
        i64 ttl;
    };
    const u64 max = std::numeric_limits<u64>::max();
    // Each case expects exec_tick - tick as a signed count: 97 at tick 100 gives -3, and at the
    // top of u64, max at max - 2 gives 2 with no wrap.
    const Case cases[] = {{115, 100, 15}, {100, 100, 0}, {97, 100, -3}, {0, 100, -100}, {max, max - 2, 2}};
    for (const Case& c : cases) EXPECT_EQ(TicksToLive(c.exec_tick, c.tick), c.ttl) << c.exec_tick << " at " << c.tick;
}

TEST(CommandQueueTable, RowOfAQueuedOrder) {
    // The entry's fields run exec tick, id, then command, so 115 becomes the row's exec_tick and 4
    // its id.
    const SimCommandEntry entry{115, 4, SimCommandDivisionAttack{ecs::make_entity(3, 0), ecs::make_entity(9, 0)}};
    const CommandRow row = CommandRowOf(entry);
    EXPECT_EQ(row.id, 4u);
    EXPECT_EQ(row.exec_tick, 115u);
    EXPECT_EQ(row.name, "DivisionAttack");
    // The data cell is the command's own string form.
    EXPECT_EQ(row.data, SimCommandToString(entry.command));
}

class CommandQueueDraw : public HeadlessGui {
protected:
    // The texts the open section shows, as the GUI's log captures them.
    static std::string Texts(const std::function<void()>& section) {
        std::string text;
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(900, 400));
            ImGui::Begin("Debug Menu");
            // Logging starts before the section draws, so every text it submits lands in the log
            // buffer; the buffer is copied out before LogFinish ends logging.
            ImGui::LogToBuffer();
            ImGui::SetNextItemOpen(true);
            section();
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            ImGui::End();
        });
        return text;
    }
};

// Every text appears in this order: the header row, then the rows from the next order to run.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
        // Each search starts just past the previous match, so a text that only appears before the
        // last match fails.
        const size_t found = text.find(t, at);
        // ASSERT_NE here returns only from this helper, not from the calling test, though the
        // failure is still recorded.
        ASSERT_NE(found, std::string::npos) << "\"" << t << "\" after " << at << " in:\n" << text;
        at = found + t.size();
    }
}

TEST_F(CommandQueueDraw, RowsRunFromTheNextOrderDownWithTheirCells) {
    // Snapshot order: the order that runs first at the back.
    const std::vector<CommandRow> queue{{3, 120, "DivisionReform", "{reform}"}, {2, 116, "DivisionAttack", "{attack}"},
                                        {1, 99, "AgentGoTo", "{goto}"}};
    // At tick 100 the TTL column is the exec tick minus 100: 99 gives -1, 116 gives 16, 120 gives
    // 20; id 1 is last in the vector and is drawn first.
    ExpectInOrder(Texts([&] { DrawCommandQueue(queue, 100); }),
                  {"Size 3", "id", "ExecTick (TTL)", "cmd", "data",  //
                   "1", "99 (-1)", "AgentGoTo", "{goto}",             //
                   "2", "116 (16)", "DivisionAttack", "{attack}",     //
                   "3", "120 (20)", "DivisionReform", "{reform}"});

    const std::vector<SimCommandEntry> snapshot{
        {117, 8, SimCommandDivisionAttack{ecs::make_entity(3, 0), ecs::make_entity(7, 0)}},
        {115, 5, SimCommandAgentGoTo{ecs::make_entity(3, 0), {1.5f, 2.0f}}}};
    // As a span of SimCommandEntry the snapshot goes through the other overload; entry 5 with exec
    // tick 115 is last in the vector and comes out first.
    ExpectInOrder(Texts([&] { DrawCommandQueue(std::span<const SimCommandEntry>(snapshot), 100); }),
                  {"Size 2", "5", "115 (15)", "AgentGoTo", "{ id: 3, goal: vec2(1.500000, 2.000000)}",  //
                   "8", "117 (17)", "DivisionAttack", "{ id: 3, target: 7}"});
}

TEST_F(CommandQueueDraw, OneRowPerPendingOrder) {
    const std::vector<CommandRow> queue{{3, 120, "DivisionReform", "{...}"}, {2, 116, "DivisionAttack", "{...}"}, {1, 99, "AgentGoTo", "{...}"}};
    auto draw = [](std::span<const CommandRow> rows) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(500, 400));
            ImGui::Begin("Debug Menu");
            ImGui::SetNextItemOpen(true);
            DrawCommandQueue(rows, 100);
            ImGui::End();
        });
        // The vertex count of the window's draw list measures how much was drawn, so each added
        // row must add vertices.
        return DrawListOf("Debug Menu")->VtxBuffer.Size;
    };
    const int empty = draw({});
    // subspan(2) keeps only the last row, the order with id 1.
    const int one = draw(std::span(queue).subspan(2));
    const int three = draw(queue);
    EXPECT_GT(one, empty);
    EXPECT_GT(three, one);

    // From the world's snapshot: the same table.
    std::vector<SimCommandEntry> snapshot;
    // The snapshot copies each row's exec tick and id but gives every entry the same go-to
    // command, so only the kind of input differs.
    for (const CommandRow& row : queue) snapshot.push_back({row.exec_tick, row.id, SimCommandAgentGoTo{ecs::make_entity(1, 0), {1, 2}}});
    Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 400));
        ImGui::Begin("Debug Menu");
        ImGui::SetNextItemOpen(true);
        DrawCommandQueue(std::span<const SimCommandEntry>(snapshot), 100);
        ImGui::End();
    });
    // Three snapshot rows must draw more than the single prepared row did.
    EXPECT_GT(DrawListOf("Debug Menu")->VtxBuffer.Size, one);
}

// A re-form's fields are wider than the debug menu: they wrap in their column, every character drawn,
// and drawn inside the window.
TEST_F(CommandQueueDraw, TheFieldsOfAReFormAreReadableInANarrowWindow) {
    const std::vector<SimCommandEntry> snapshot{
        {115, 5, SimCommandDivisionReform{ecs::make_entity(1234, 0), Segment({-123.456f, 234.5f}, {345.25f, -456.125f})}}};
    // Spaces are removed from both sides before comparing, so text broken across lines still
    // matches the command's string.
    const auto no_spaces = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    // At each width the whole string must be shown and stay inside the window.
    for (const float width : {420.0f, 600.0f}) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(width, 400));
            ImGui::Begin("Debug Menu");
            ImGui::SetNextItemOpen(true);
            DrawCommandQueue(std::span<const SimCommandEntry>(snapshot), 100);
            ImGui::End();
        });
        std::string drawn;
        float right = 0.0f;
        // Joining the window's text lines in order and tracking the rightmost edge of any drawn
        // character gives both what was shown and how far right it reached.
        for (const GuiTextLine& line : WindowTextLines("Debug Menu")) {
            drawn += line.text;
            for (const ImVec2& max : line.char_max) right = std::max(right, max.x);
        }
        const std::string data = SimCommandToString(snapshot[0].command);
        EXPECT_NE(no_spaces(drawn).find(no_spaces(data)), std::string::npos) << width << ": " << drawn;
        // Every character's right edge must lie within the window's inner clip rect, so none is
        // cut off at the side.
        EXPECT_LE(right, ImGui::FindWindowByName("Debug Menu")->InnerClipRect.Max.x) << width;
    }
}

}  // namespace
