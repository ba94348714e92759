#include "Simulation/FieldSim/Client/CommandQueueTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "HeadlessGui.h"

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
}

}  // namespace
