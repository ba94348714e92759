/*
 * Checks that ecs::parallel_each over a view gives the same result as a serial walk. It also
 * checks that const registry queries made from many threads through parallel::ParallelFor return
 * what the same queries return on one thread. The fixture builds 20000 entities, each with a Body,
 * a Mass on even indices and Dead on every fifth. Each visited body reads its neighbour's velocity
 * and writes only its own force.
 */
#include "ECS/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>


#include "ECS/Registry.h"
#include "Engine/Parallel.h"

namespace {

struct Body {
    float velocity = 0;
    float force = 0;
};
struct Mass {
    float mass = 1;
};
struct Dead {};

// Every other entity has a Mass, every fifth is Dead; each reads its "neighbour" (index + 1).
struct EcsParallelThreads : ::testing::Test {
    static constexpr int count = 20000;
    ecs::registry reg;
    std::vector<ecs::entity> es;
    void SetUp() override
    {
        // Creates all three storages before any worker runs, because a storage created from
        // another thread asserts.
        reg.reserve_storage<Body, Mass, Dead>();
        for (int i = 0; i < count; ++i) {
            const ecs::entity e = reg.create();
            es.push_back(e);
            reg.emplace<Body>(e, float(i), 0.0f);
            if (i % 2 == 0) reg.emplace<Mass>(e, 1.0f + float(i % 7));
            if (i % 5 == 0) reg.emplace<Dead>(e);
        }
    }
    // Only even indices that are not multiples of 5 are in the view; their force is the
    // neighbour's velocity (its index, wrapping at count) times their own mass. Example: i = 2
    // reads neighbour 3 with mass 1 + 2 % 7 = 3, giving 9.
    float Expected(int i) const
    {
        if (i % 2 != 0 || i % 5 == 0) return 0.0f;
        const int n = (i + 1) % count;
        return float(n) * (1.0f + float(i % 7));
    }
};

TEST_F(EcsParallelThreads, ParallelEachMatchesTheSerialWalk)
{
    const auto view = reg.view<Body, const Mass>(ecs::exclude<Dead>);
    std::atomic<int> visited{0};
    ecs::parallel_each(view, [&](ecs::entity e, Body& body, const Mass& m) {
        // Reads only the neighbour's velocity, which no body of this loop writes.
        const ecs::entity next = es[(ecs::to_index(e) + 1) % count];
        body.force += reg.get<const Body>(next).velocity * m.mass;
        visited.fetch_add(1, std::memory_order_relaxed);
    });
    // 10000 even indices minus the 2000 that are multiples of 10 (even and Dead) gives 8000.
    EXPECT_EQ(visited.load(), count / 2 - count / 10);
    // Exact float comparison holds because every product is a small integer that float represents
    // exactly.
    for (int i = 0; i < count; ++i) ASSERT_EQ(reg.get<Body>(es[i]).force, Expected(i)) << i;

    // Components-only bodies work too.
    ecs::parallel_each(view, [](Body& body, const Mass&) { body.force = 0; });
    for (int i = 0; i < count; ++i) ASSERT_EQ(reg.get<Body>(es[i]).force, 0.0f);
}

TEST_F(EcsParallelThreads, ConcurrentReadsSeeTheSameAnswersAsSerialOnes)
{
    const ecs::registry& cr = reg;
    std::vector<int> serial(count), concurrent(count);
    // Packs every answer into one int: bit 0 all_of, bit 1 Dead, mass from bit 2, bit 6 view
    // membership, velocity from bit 8. Example: i = 2 gives 1 + (3 << 2) + 64 + (2 << 8) = 589.
    auto probe = [&](int i) {
        const ecs::entity e = es[i];
        int bits = 0;
        if (cr.all_of<Body, Mass>(e)) bits |= 1;
        if (cr.any_of<Dead>(e)) bits |= 2;
        if (const Mass* m = cr.try_get<Mass>(e)) bits |= int(m->mass) << 2;
        if (cr.view<Body>(ecs::exclude<Dead>).contains(e)) bits |= 64;
        bits |= int(cr.get<Body>(e).velocity) << 8;
        return bits;
    };
    for (int i = 0; i < count; ++i) serial[i] = probe(i);
    // Through the project's parallel layer, which the sanitizer build runs on threads it can see into.
    parallel::ParallelFor(static_cast<std::size_t>(count), [&](std::size_t begin, std::size_t end) {
        // Each worker writes only its own range of concurrent, so the results need no locking.
        for (std::size_t i = begin; i < end; ++i) concurrent[i] = probe(static_cast<int>(i));
    });
    EXPECT_EQ(serial, concurrent);
}

} // namespace
