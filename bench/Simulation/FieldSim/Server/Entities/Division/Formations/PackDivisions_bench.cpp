// Sharing a front among an army's divisions: what an army re-form or the player's order arrow costs,
// the arrow's preview doing it every frame while dragging.
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

namespace {

struct BenchDivision {
    Formation formation;
    glm::vec2 center;
    const Formation& GetFormation() const { return formation; }
    glm::vec2 GetCenterOfMass() const { return center; }
};

void BM_PackDivisions(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0.0f, 1000.0f);
    std::uniform_int_distribution<int> size(20, 200);
    std::vector<BenchDivision> divisions;
    std::vector<u32> ids;
    for (int i = 0; i < n; ++i) {
        divisions.push_back({Formation({{0, 0}, {10, 0}}, size(rng), 1.0f), {coord(rng), coord(rng)}});
        ids.push_back(u32(i));
    }
    const Segment front({100, 500}, {100.0f + 40.0f * float(n), 520});
    for (auto _ : state) {
        auto pairs = PackDivisions(front, divisions, ids);
        benchmark::DoNotOptimize(pairs.data());
    }
}

}  // namespace

BENCHMARK(BM_PackDivisions)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
