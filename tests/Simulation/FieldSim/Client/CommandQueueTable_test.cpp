#include "Simulation/FieldSim/Client/CommandQueueTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "HeadlessGui.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

namespace {

TEST(CommandQueueTable, TicksToLiveNeverWrapsAround) {
    struct Case {
        u64 exec_tick, tick;
        i64 ttl;
    };
    const u64 max = std::numeric_limits<u64>::max();
    const Case cases[] = {{115, 100, 15}, {100, 100, 0}, {97, 100, -3}, {0, 100, -100}, {max, max - 2, 2}};
    for (const Case& c : cases) EXPECT_EQ(TicksToLive(c.exec_tick, c.tick), c.ttl) << c.exec_tick << " at " << c.tick;
}

TEST(CommandQueueTable, RowOfAQueuedOrder) {
    const SimCommandEntry entry{115, 4, SimCommandDivisionAttack{ecs::make_entity(3, 0), ecs::make_entity(9, 0)}};
    const CommandRow row = CommandRowOf(entry);
    EXPECT_EQ(row.id, 4u);
    EXPECT_EQ(row.exec_tick, 115u);
    EXPECT_EQ(row.name, "DivisionAttack");
    EXPECT_EQ(row.data, SimCommandToString(entry.command));
}

class CommandQueueDraw : public HeadlessGui {};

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
        return DrawListOf("Debug Menu")->VtxBuffer.Size;
    };
    const int empty = draw({});
    const int one = draw(std::span(queue).subspan(2));
    const int three = draw(queue);
    EXPECT_GT(one, empty);
    EXPECT_GT(three, one);

    // From the world's snapshot: the same table.
    std::vector<SimCommandEntry> snapshot;
    for (const CommandRow& row : queue) snapshot.push_back({row.exec_tick, row.id, SimCommandAgentGoTo{ecs::make_entity(1, 0), {1, 2}}});
    Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 400));
        ImGui::Begin("Debug Menu");
        ImGui::SetNextItemOpen(true);
        DrawCommandQueue(std::span<const SimCommandEntry>(snapshot), 100);
        ImGui::End();
    });
    EXPECT_GT(DrawListOf("Debug Menu")->VtxBuffer.Size, one);
}

}  // namespace
