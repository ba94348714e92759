// An agent-mode order (PlanAgentOrder: a formation for the selected agents on the drawn front and each
// agent matched to a slot), computed on the main thread when the player releases the arrow. Argument:
// the selected agents, scattered over a 60 × 60 box 100 units from the front.
//
// BM_AgentOrderLayouts/<layout>/<agents>: the same at the cap for every layout of ReformLayouts.h, the
// agents standing as the layout's soldiers do and the arrow drawn along its front.
#include "Simulation/FieldSim/Client/AgentOrders.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/ReformLayouts.h"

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

void AgentOrderLayout(benchmark::State& state, const ReformLayout& layout) {
    for (auto _ : state) {
        const auto goals = PlanAgentOrder(layout.front, layout.positions);
        benchmark::DoNotOptimize(goals->data());
    }
}

const bool LAYOUTS_REGISTERED = [] {
    constexpr int agents = static_cast<int>(AGENT_ORDER_CAP);
    for (const ReformLayout& layout : ReformLayouts(agents)) {
        const std::string row = "BM_AgentOrderLayouts/" + std::string(layout.name) + "/" + std::to_string(agents);
        benchmark::RegisterBenchmark(row.c_str(), AgentOrderLayout, layout)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_AgentOrder)->Arg(1000)->Unit(benchmark::kMillisecond);
