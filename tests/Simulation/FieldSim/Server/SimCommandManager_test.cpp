#include "Simulation/FieldSim/Server/SimCommandManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Parallel.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/EntityAt.h"

namespace {

// Orders are told apart by their commanded entity.
SimCommand Go(u32 tag) { return SimCommandAgentGoTo{E(tag), {float(tag), 0.0f}}; }
SimCommand Reform(u32 tag) { return SimCommandDivisionReform{E(tag), Segment({0, 0}, {float(tag), 0})}; }
u32 TagOf(const SimCommand& cmd)
{
    return std::visit([](const auto& c) { return ecs::to_integral(c.id); }, cmd);
}

// Records every pre-step and handler with the tick it ran in. A reform's computation answers with
// one slot (its division, the front's far end) after `compute_ms`, or throws when its tag is 666. It
// runs on a thread of its own, or with `on_workers` on the scheduler's workers as the battle's do.
struct RecordingSteps final : SimCommandSteps {
    struct Event {
        bool run; // false: pre-step
        u32 tag;
        u64 tick;
        AgentSlots slots;
    };
    std::vector<Event> events;
    int compute_ms = 0;
    bool on_workers = false;
    std::atomic<int> started{0}, finished{0};

    std::optional<std::future<AgentSlots>> Prepare(SimContext ctx, const SimCommand& cmd) override
    {
        events.push_back({false, TagOf(cmd), ctx.tick, {}});
        if (!CommandUsesSlots(cmd)) return std::nullopt;
        const auto& reform = std::get<SimCommandDivisionReform>(cmd);
        const int ms = compute_ms;
        auto compute = [this, reform, ms] {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ++finished;
            if (ecs::to_integral(reform.id) == 666) throw std::runtime_error("no slots");
            return AgentSlots{{reform.id, reform.formation.b}};
        };
        if (on_workers) return parallel::Async(std::move(compute));
        return std::async(std::launch::async, std::move(compute));
    }
    void Run(SimContext& ctx, const SimCommand& cmd, AgentSlots& slots) override
    {
        events.push_back({true, TagOf(cmd), ctx.tick, slots});
    }

    std::vector<u32> RunTags() const
    {
        std::vector<u32> tags;
        for (const Event& e : events)
            if (e.run) tags.push_back(e.tag);
        return tags;
    }
};

struct CommandQueue : ::testing::Test {
    SimTestWorld world;
    RecordingSteps steps;

    void Execute(SimCommandManager& m, u64 tick)
    {
        SimContext ctx = world.Context(tick);
        m.Execute(ctx);
    }
};

TEST_F(CommandQueue, StampsAreTheLastExecutedTickPlusTheDelayAndIdsCountInPushOrder)
{
    SimCommandManager m(15, steps);
    m.Push(Go(1));
    m.Push(Go(2));
    Execute(m, 5);
    m.Push(Go(3));
    const auto queue = m.Snapshot();
    ASSERT_EQ(queue.size(), 3u);
    // Next to run last.
    EXPECT_EQ(queue[0].exec_tick, 20u);
    EXPECT_EQ(queue[0].id, 2u);
    EXPECT_EQ(queue[1].exec_tick, 15u);
    EXPECT_EQ(queue[1].id, 1u);
    EXPECT_EQ(queue[2].exec_tick, 15u);
    EXPECT_EQ(queue[2].id, 0u);
    EXPECT_EQ(TagOf(queue[2].command), 1u);
}

TEST_F(CommandQueue, EachOrderRunsInTheTickOfItsStampAfterItsPreStep)
{
    SimCommandManager m(15, steps);
    Execute(m, 3);
    m.Push(Go(1));
    m.Push(Go(2));
    Execute(m, 5);
    m.Push(Go(3));
    for (u64 t = 6; t <= 17; ++t) Execute(m, t);
    EXPECT_TRUE(steps.RunTags().empty());
    Execute(m, 18);
    EXPECT_EQ(steps.RunTags(), (std::vector<u32>{1, 2}));
    ASSERT_EQ(m.Snapshot().size(), 1u);
    EXPECT_EQ(m.Snapshot()[0].exec_tick, 20u);
    Execute(m, 19);
    Execute(m, 20);
    EXPECT_EQ(steps.RunTags(), (std::vector<u32>{1, 2, 3}));
    EXPECT_TRUE(m.Snapshot().empty());
    // Pre-steps ran in the first Execute that saw each order; handlers at the stamp.
    std::vector<std::pair<u32, u64>> prepared, ran;
    for (const auto& e : steps.events) (e.run ? ran : prepared).push_back({e.tag, e.tick});
    EXPECT_EQ(prepared, (std::vector<std::pair<u32, u64>>{{1, 5}, {2, 5}, {3, 6}}));
    EXPECT_EQ(ran, (std::vector<std::pair<u32, u64>>{{1, 18}, {2, 18}, {3, 20}}));
}

TEST_F(CommandQueue, EqualStampsRunInPushOrder)
{
    // Many orders for one tick, as when a player's orders and the AIs' land together. An unstable
    // sort scrambles a batch this size.
    SimCommandManager m(15, steps);
    std::vector<u32> pushed;
    for (u32 i = 0; i < 300; ++i) {
        m.Push(i % 3 == 0 ? Reform(1000 + i) : Go(1000 + i));
        pushed.push_back(1000 + i);
    }
    Execute(m, 1); // prepares and sorts
    Execute(m, 14);
    // Orders for a later tick come in between.
    for (u32 i = 0; i < 50; ++i) m.Push(Go(5000 + i));
    const auto snapshot = m.Snapshot();
    ASSERT_EQ(snapshot.size(), 350u);
    for (std::size_t i = 1; i < snapshot.size(); ++i) {
        const auto& a = snapshot[i - 1];
        const auto& b = snapshot[i];
        ASSERT_TRUE(a.exec_tick > b.exec_tick || (a.exec_tick == b.exec_tick && a.id > b.id)) << i;
    }
    Execute(m, 15);
    EXPECT_EQ(steps.RunTags(), pushed);
}

TEST_F(CommandQueue, LateOrdersAreDroppedWithAWarningAndTheirComputationGoes)
{
    SimCommandManager m(0, steps);
    Execute(m, 5);
    m.Push(Go(1));     // stamped 5, the tick that has already run
    m.Push(Reform(2)); // the same, with a slot computation started by its pre-step
    LogCapture log;
    Execute(m, 6);
    EXPECT_EQ(log.Text(), "MOD WARN: Dropped cmd: id: 0, exec_tick: 5, current_tick: 6\n"
                          "MOD WARN: Dropped cmd: id: 1, exec_tick: 5, current_tick: 6\n");
    EXPECT_TRUE(steps.RunTags().empty());
    EXPECT_TRUE(m.Snapshot().empty());
    EXPECT_EQ(m.GetPendingCount(), 0u);
}

TEST_F(CommandQueue, SnapshotSortsACopyAndExecuteStillPreparesNewOrders)
{
    SimCommandManager m(15, steps);
    m.Push(Go(1));
    Execute(m, 1); // order 1 prepared and sorted
    m.Push(Go(2)); // stamped 16, appended behind order 1 (15)
    m.Push(Go(3));
    const auto snapshot = m.Snapshot();
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[0].exec_tick, 16u);
    EXPECT_EQ(snapshot[0].id, 2u);
    EXPECT_EQ(snapshot[1].id, 1u);
    EXPECT_EQ(snapshot[2].exec_tick, 15u);
    Execute(m, 2);
    ASSERT_EQ(steps.events.size(), 3u);
    EXPECT_EQ(steps.events[1].tag, 2u);
    EXPECT_EQ(steps.events[1].tick, 2u);
    EXPECT_EQ(steps.events[2].tag, 3u);
}

// The slot computations run on threads of their own, and the queue's lock is what the pushers and
// the tick share: these also run under ThreadSanitizer.
using CommandQueueThreads = CommandQueue;

TEST_F(CommandQueueThreads, SlotComputationRunsDuringTheDelayAndItsResultReachesTheHandler)
{
    steps.compute_ms = 40; // still running at its stamp: the handler waits for it
    SimCommandManager m(2, steps);
    Execute(m, 10);
    m.Push(Reform(7)); // stamped 12
    m.Push(Go(8));
    Execute(m, 11); // pre-steps: the computation starts
    EXPECT_EQ(m.GetPendingCount(), 1u);
    Execute(m, 12);
    EXPECT_EQ(m.GetPendingCount(), 0u);
    ASSERT_EQ(steps.RunTags(), (std::vector<u32>{7, 8}));
    const auto& ran = steps.events[2];
    ASSERT_EQ(ran.slots.size(), 1u);
    EXPECT_EQ(ran.slots[0].first, E(7));
    EXPECT_EQ(ran.slots[0].second, glm::vec2(7, 0));
    EXPECT_TRUE(steps.events[3].slots.empty());
}

TEST_F(CommandQueueThreads, TheQueueGoesOnlyAfterItsRunningComputationHasEnded)
{
    steps.on_workers = true;
    steps.compute_ms = 100;
    {
        SimCommandManager m(15, steps);
        m.Push(Reform(7));
        Execute(m, 0); // the pre-step hands the computation to a worker
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (steps.started == 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(steps.started, 1) << "no worker took the computation up";
    }
    EXPECT_EQ(steps.finished, 1) << "the queue was gone while its computation still ran";
}

TEST_F(CommandQueueThreads, OrdersPushedFromSeveralThreadsWhileTicksRunAreEachStampedOnce)
{
    SimCommandManager m(15, steps);
    constexpr u32 PUSHERS = 4, EACH = 500;
    std::vector<std::thread> pushers;
    for (u32 t = 0; t < PUSHERS; ++t)
        pushers.emplace_back([&m, t] {
            for (u32 i = 0; i < EACH; ++i) m.Push(Go(t * EACH + i));
        });
    for (u64 tick = 0; tick < 10; ++tick) {
        Execute(m, tick);
        (void)m.Snapshot();
    }
    for (std::thread& p : pushers) p.join();

    const std::vector<SimCommandEntry> queue = m.Snapshot();
    ASSERT_EQ(queue.size(), PUSHERS * EACH);
    std::vector<bool> id_seen(queue.size(), false), tag_seen(queue.size(), false);
    for (const SimCommandEntry& e : queue) {
        ASSERT_LT(e.id, queue.size());
        EXPECT_FALSE(id_seen[e.id]) << "id " << e.id << " handed out twice";
        id_seen[e.id] = true;
        tag_seen[TagOf(e.command)] = true;
        EXPECT_GE(e.exec_tick, 15u);
        EXPECT_LE(e.exec_tick, 24u);
    }
    EXPECT_EQ(std::count(tag_seen.begin(), tag_seen.end(), true), static_cast<long>(queue.size()));
    // Within one stamp the queue runs in push order, that is by id.
    for (std::size_t i = 1; i < queue.size(); ++i)
        if (queue[i].exec_tick == queue[i - 1].exec_tick) {
            EXPECT_LT(queue[i].id, queue[i - 1].id);
        }
}

TEST_F(CommandQueue, AFailedComputationLeavesExecuteAndTheQueueStaysUsable)
{
    SimCommandManager m(1, steps);
    m.Push(Reform(666));
    Execute(m, 0);
    EXPECT_THROW(Execute(m, 1), std::runtime_error);
    // The lock was released on the way out: pushing and executing go on.
    m.Push(Go(4));
    LogCapture log;
    Execute(m, 2);
    Execute(m, 3);
    EXPECT_EQ(steps.RunTags(), (std::vector<u32>{4}));
    EXPECT_EQ(m.GetPendingCount(), 0u);
}

TEST_F(CommandQueue, AnOrderWithoutItsComputationIsAFutureError)
{
    // Steps that never start a computation for an order whose kind needs one.
    struct ForgetfulSteps final : SimCommandSteps {
        std::optional<std::future<AgentSlots>> Prepare(SimContext, const SimCommand&) override { return std::nullopt; }
        void Run(SimContext&, const SimCommand&, AgentSlots&) override {}
    } forgetful;
    SimCommandManager m(0, forgetful);
    Execute(m, 0);
    m.Push(Reform(1));
    EXPECT_THROW(Execute(m, 0), std::future_error);
}

} // namespace
