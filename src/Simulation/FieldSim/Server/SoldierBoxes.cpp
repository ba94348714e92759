#include "Simulation/FieldSim/Server/SoldierBoxes.h"

#include <algorithm>
#include <cmath>

#include "Engine/Parallel.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/KdTreeOrder.h"

namespace {

// Nodes per block of the build: a block's groups are its own, merged after, so the boxes never depend
// on how the blocks were shared out.
constexpr std::size_t NODES_PER_BLOCK = 8192;

// What a clearance gives up to rounding: a search tests d² < r² in floats, each step rounded to a part
// in 2^24, as are the gap's own steps; a ten-thousandth is far beyond both.
constexpr float ROUNDING_MARGIN = 1e-4f;

} // namespace

// --- Box ------------------------------------------------------------------------------------------

void SoldierBoxes::Box::Add(glm::vec2 p)
{
    if (p.x < low.x) low.x = p.x;
    if (p.x > high.x) high.x = p.x;
    if (p.y < low.y) low.y = p.y;
    if (p.y > high.y) high.y = p.y;
}

void SoldierBoxes::Box::Add(const Box& other)
{
    if (other.IsEmpty()) return;
    Add(other.low);
    Add(other.high);
}

float SoldierBoxes::Box::GapSquared(const Box& other) const
{
    const float dx = std::max({0.0f, other.low.x - high.x, low.x - other.high.x});
    const float dy = std::max({0.0f, other.low.y - high.y, low.y - other.high.y});
    return dx * dx + dy * dy;
}

// --- Group ----------------------------------------------------------------------------------------

void SoldierBoxes::Group::Take(i32 soldier_team, glm::vec2 p)
{
    if (!taken) {
        taken = true;
        team = soldier_team;
    } else if (soldier_team != team) {
        mixed = true;
    }
    box.Add(p);
}

void SoldierBoxes::Group::Take(const Group& other)
{
    if (!other.taken) return;
    if (!taken) {
        *this = other;
        return;
    }
    if (other.mixed || other.team != team) mixed = true;
    box.Add(other.box);
}

// --- Build ----------------------------------------------------------------------------------------

void SoldierBoxes::BuildBlock(const ecs::registry& reg, const KdTree& agents, std::size_t first, std::size_t last,
                              Block& block) const
{
    const auto& teams = reg.storage<component::Team>();
    const auto& divisions = reg.storage<Division>();
    block.divisions.assign(divisions.size(), Group{});
    block.rest.clear();
    block.teamless = Group{};

    // Neighbouring nodes are mostly of one division: its group is looked up once for the run.
    ecs::entity last_division = ecs::null;
    i32 last_team = 0;
    Group* group = nullptr;
    const std::span<const KdTree::node> nodes = agents.Nodes();
    for (std::size_t i = first; i < last; ++i) {
        const KdTree::node& n = nodes[i];
        if (KdTree::IsEmpty(n)) continue;
        const glm::vec2 p(n.x, n.y);
        const component::Team* team = teams.try_get(ecs::entity{n.id});
        if (team == nullptr) {
            block.teamless.Take(0, p);
            block.teamless.mixed = true;
            continue;
        }
        if (group == nullptr || team->division != last_division || team->team != last_team) {
            last_division = team->division;
            last_team = team->team;
            const u32 at = divisions.find(team->division);
            if (at != ecs::sparse_set::tombstone) {
                group = &block.divisions[at];
            } else {
                const RestKey key{ecs::to_integral(team->division), team->team};
                auto found = std::find_if(block.rest.begin(), block.rest.end(),
                                          [key](const auto& keyed) { return keyed.first == key; });
                if (found == block.rest.end()) found = block.rest.insert(block.rest.end(), {key, Group{}});
                group = &found->second;
            }
        }
        group->Take(team->team, p);
    }
}

void SoldierBoxes::Build(const ecs::registry& reg, const KdTree& agents)
{
    // A build of n points (the last order holds their ids) fills a complete tree of the least depth
    // that holds them, halving at each median: no node at or past CapacityFor(n) is ever reached, and
    // the battle's tree is allocated twenty times larger than its soldiers. A node left below it by an
    // earlier build, which no walk reaches any longer, only widens a box.
    const std::size_t nodes = static_cast<std::size_t>(
        std::min<u64>(agents.Nodes().size(), KdTree::CapacityFor(agents.LastOrder().Ids().size())));
    const std::size_t blocks = (nodes + NODES_PER_BLOCK - 1) / NODES_PER_BLOCK;
    m_blocks.resize(blocks);
    parallel::ParallelFor(blocks, [&](std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b)
            BuildBlock(reg, agents, b * NODES_PER_BLOCK, std::min(nodes, (b + 1) * NODES_PER_BLOCK), m_blocks[b]);
    });
    Merge();
    m_generation = agents.Generation();
    m_built = true;
}

void SoldierBoxes::Merge()
{
    m_groups.clear();
    const std::size_t divisions = m_blocks.empty() ? 0 : m_blocks.front().divisions.size();
    for (std::size_t d = 0; d < divisions; ++d) {
        Group merged;
        for (const Block& block : m_blocks) merged.Take(block.divisions[d]);
        if (merged.taken) m_groups.push_back(merged);
    }
    std::vector<std::pair<RestKey, Group>> rest;
    Group teamless;
    for (const Block& block : m_blocks) {
        rest.insert(rest.end(), block.rest.begin(), block.rest.end());
        teamless.Take(block.teamless);
    }
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rest.size();) {
        Group merged;
        const RestKey key = rest[i].first;
        for (; i < rest.size() && rest[i].first == key; ++i) merged.Take(rest[i].second);
        m_groups.push_back(merged);
    }
    if (teamless.taken) m_groups.push_back(teamless);

    // By team, the mixed first, so that a look skips a whole team whose union lies beyond the best gap.
    std::sort(m_groups.begin(), m_groups.end(), [](const Group& a, const Group& b) {
        if (a.mixed != b.mixed) return a.mixed;
        return !a.mixed && a.team < b.team;
    });
    m_teams.clear();
    m_ends.clear();
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const Group& g = m_groups[i];
        const bool same = !m_teams.empty() && m_teams.back().mixed == g.mixed && (g.mixed || m_teams.back().team == g.team);
        if (!same) {
            m_teams.push_back(g);
            m_ends.push_back(i + 1);
            continue;
        }
        m_teams.back().box.Add(g.box);
        m_ends.back() = i + 1;
    }
}

// --- Queries --------------------------------------------------------------------------------------

void SoldierBoxes::Update(const ecs::registry& reg, const KdTree& agents)
{
    if (!m_built || agents.Generation() != m_generation) Build(reg, agents);
}

void SoldierBoxes::EnemiesNear(const ecs::registry& reg, const KdTree& agents, i32 team, const Box& box, float reach,
                               std::vector<Box>& out)
{
    Update(reg, agents);
    out.clear();
    const float wide = reach * (1.0f + ROUNDING_MARGIN);
    const float wide_sq = wide * wide;
    std::size_t begin = 0;
    for (std::size_t t = 0; t < m_teams.size(); begin = m_ends[t], ++t) {
        const Group& other = m_teams[t];
        if (!other.mixed && other.team == team) continue;
        if (!(box.GapSquared(other.box) < wide_sq)) continue;
        for (std::size_t g = begin; g < m_ends[t]; ++g)
            if (box.GapSquared(m_groups[g].box) < wide_sq) out.push_back(m_groups[g].box);
    }
}

float SoldierBoxes::Clearance(const std::vector<Box>& boxes, glm::vec2 p)
{
    Box point;
    point.Add(p);
    float best = std::numeric_limits<float>::infinity();
    for (const Box& b : boxes) best = std::min(best, point.GapSquared(b));
    if (std::isinf(best)) return best;
    return std::sqrt(best) * (1.0f - ROUNDING_MARGIN);
}
