/*
 * Buckets soldiers by unit cell with a parallel counting sort, then computes each soldier's force
 * from the previous state into m_force, and only afterwards writes those forces back and
 * integrates. Buffers are sized once in the constructor, so Step allocates only the small
 * block-offset table.
 */
#include "GridSteering.h"

#include <cmath>

#include "Engine/Parallel.h"
#include "Simulation/FieldSim/Server/Steering.h"

// m_start has one entry more than there are buckets, so bucket b's range is always [m_start[b],
// m_start[b + 1]), the last one included.
GridSteering::GridSteering(std::vector<Soldier> soldiers)
    : m_soldiers(std::move(soldiers)), m_cell(m_soldiers.size()),
      m_count(std::make_unique<std::atomic<u32>[]>(std::size_t{1} << BUCKET_BITS)),
      m_start((std::size_t{1} << BUCKET_BITS) + 1), m_order(m_soldiers.size()), m_force(m_soldiers.size())
{
}

u32 GridSteering::BucketOf(glm::ivec2 cell) const
{
    // Different cells can land in the same bucket, which is why the neighbour loop checks
    // m_cell[j] against the cell it wants.
    const u32 h = static_cast<u32>(cell.x) * 0x9E3779B1u ^ static_cast<u32>(cell.y) * 0x85EBCA77u;
    // Folds the high bits down and masks to 17 bits, giving a bucket in [0, 131072).
    return (h ^ (h >> 15)) & ((1u << BUCKET_BITS) - 1);
}

void GridSteering::Step(float dt)
{
    const std::size_t n = m_soldiers.size();
    const std::size_t buckets = std::size_t{1} << BUCKET_BITS;

    // Hash every soldier into its unit cell: count, sum up, scatter.
    parallel::ParallelFor(buckets, [&](std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b) m_count[b].store(0, std::memory_order_relaxed);
    });
    parallel::ParallelFor(n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const glm::vec2 p = m_soldiers[i].position;
            m_cell[i] = glm::ivec2(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
            m_count[BucketOf(m_cell[i])].fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Bucket starts: block sums in parallel, the blocks' offsets, then every start in parallel.
    constexpr std::size_t BLOCK = 4096;
    // 131072 / 4096 gives 32 blocks; each block is summed whole, so the bucket count must stay a
    // multiple of BLOCK.
    const std::size_t blocks = buckets / BLOCK;
    std::vector<u32> block_start(blocks + 1, 0);
    parallel::ParallelFor(blocks, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            u32 sum = 0;
            for (std::size_t b = k * BLOCK; b < (k + 1) * BLOCK; ++b) sum += m_count[b].load(std::memory_order_relaxed);
            block_start[k + 1] = sum;
        }
    });
    // Serial prefix over only the 32 block sums; block_start[k] becomes the first slot of block k.
    for (std::size_t k = 0; k < blocks; ++k) block_start[k + 1] += block_start[k];
    parallel::ParallelFor(blocks, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            u32 sum = block_start[k];
            for (std::size_t b = k * BLOCK; b < (k + 1) * BLOCK; ++b) {
                m_start[b] = sum;
                sum += m_count[b].load(std::memory_order_relaxed);
                // m_count turns here from a count into the bucket's write cursor, starting at its
                // first slot.
                m_count[b].store(m_start[b], std::memory_order_relaxed);
            }
        }
    });
    // End sentinel, equal to n, closes the last bucket.
    m_start[buckets] = block_start[blocks];
    parallel::ParallelFor(n, [&](std::size_t begin, std::size_t end) {
        // Each fetch_add claims the next free slot of its bucket, so the order of soldiers within
        // a bucket depends on thread timing.
        for (std::size_t i = begin; i < end; ++i)
            m_order[m_count[BucketOf(m_cell[i])].fetch_add(1, std::memory_order_relaxed)] = static_cast<u32>(i);
    });

    // Steer toward the goal and away from overlapping neighbours, reading last pass's state only.
    parallel::ParallelFor(n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Soldier& s = m_soldiers[i];
            // Forces accumulate on a local copy; writing s.body here would let other threads read
            // a half-updated neighbour.
            component::physics body = s.body;
            body.force += Arrive(s.position, s.body.velocity, s.goal, s.max_speed, s.slowing_distance, dt) * s.body.mass;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const glm::ivec2 cell = m_cell[i] + glm::ivec2(dx, dy);
                    const u32 b = BucketOf(cell);
                    for (u32 k = m_start[b]; k < m_start[b + 1]; ++k) {
                        const u32 j = m_order[k];
                        if (j == i || m_cell[j] != cell) continue;
                        const Soldier& o = m_soldiers[j];
                        const glm::vec2 d = o.position - s.position;
                        // Squared distances compare against 0.6 × 0.6 = 0.36, which skips the
                        // square root.
                        if (d.x * d.x + d.y * d.y >= COLLISION_RADIUS * COLLISION_RADIUS) continue;
                        ResolveAgentCollision(body, s.position, s.radius, o.position, o.body, o.radius);
                    }
                }
            }
            m_force[i] = body.force;
        }
    });
    parallel::ParallelFor(n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Soldier& s = m_soldiers[i];
            s.body.force = m_force[i];
            // Integrate works on a 3D position, so z is set to 0 and dropped afterwards.
            component::position p{s.position.x, s.position.y, 0.0f};
            s.body.Integrate(p, dt);
            s.position = {p.x, p.y};
        }
    });
}
