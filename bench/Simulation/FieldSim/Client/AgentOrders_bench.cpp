// An agent-mode order (PlanAgentOrder: a formation for the selected agents on the drawn front and each
// agent matched to a slot), computed on the main thread when the player releases the arrow. Argument:
// the selected agents, scattered over a 60 × 60 box 100 units from the front.
#include "Simulation/FieldSim/Client/AgentOrders.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_AgentOrder(benchmark::State& state) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> scatter(0.0f, 60.0f);
    std::vector<glm::vec2> agents(static_cast<std::size_t>(state.range(0)));
    for (glm::vec2& a : agents) a = {scatter(rng), scatter(rng)};
    const Segment front({160, 0}, {160, 40});
    for (auto _ : state) {
        const auto goals = PlanAgentOrder(front, agents);
        benchmark::DoNotOptimize(goals->data());
    }
}

}  // namespace

BENCHMARK(BM_AgentOrder)->Arg(1000)->Unit(benchmark::kMillisecond);
