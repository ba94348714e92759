#pragma once
// Projectiles: shots that the ranged tasks released this tick fly in a straight line at constant
// speed; on landing the first living agent within 0.25 of the aim point takes the damage (allies
// too), and a shot that hit nobody may stay lying on the ground as an arrow until the battle ends.
// Serial, main thread, battle only: after physics, before melee damage. Draw shows the flying and
// the landed projectiles in view.
#include <memory>
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Renderer/InstanceRecords.h"
#include "Simulation/FieldSim/Server/Components.h"

class Camera;
class KdTree;
class Module;
class ProjectileTable;
class SpriteBatchList;
class SpriteRenderer;
struct ProjectileRecord;
struct SimContext;

// An arrow lying where it landed.
struct LandedProjectile {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;  // sprite rotation, radians
    u32 projectile = 0;  // index into the ProjectileTable
};

namespace systems {

class Projectiles {
public:
    static constexpr float HIT_RADIUS = 0.25f;           // around the aim point, strict
    static constexpr float LANDING_FRACTION = 0.99f;     // of the remaining way, so a shot stops just short
    static constexpr float LANDED_SET_BACK = 0.14142136f; // against the flight direction
    static constexpr float SPRITE_ROTATION = 0.7853982f; // the projectile images point up-right
    static constexpr float FLYING_DEPTH = 2000.0f;       // relative to y: over everything
    static constexpr float LANDED_DEPTH = -2000.0f;      // relative to y: under the agents
    static constexpr float VISIBILITY_MARGIN = 1.0f;
    static constexpr size_t RESERVED = 1'000'000;        // per list, so that a battle never reallocates

    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer
    float m_draw_ms = 0.0f; // the last Draw

    Projectiles();
    ~Projectiles();
    Projectiles(const Projectiles&) = delete;
    Projectiles& operator=(const Projectiles&) = delete;

    void step(SimContext& ctx);
    // The same step on the parts of the context it uses.
    void step(ecs::registry& reg, const ProjectileTable& table, const KdTree& agents_tree, u64 tick, float dt,
              std::vector<ecs::entity>& dead_agents);

    // Main thread with a GL context. Up to 16 projectile textures share a batch; more start another.
    void Draw(const Module& module, const Camera& camera, SpriteRenderer& renderer);
    void Draw(const ProjectileTable& table, const Camera& camera, SpriteRenderer& renderer);

    // The records Draw writes, their texture slots aside.
    static SpriteInstance FlyingSprite(const FlyingProjectile& projectile, const ProjectileRecord& record);
    static SpriteInstance LandedSprite(const LandedProjectile& landed, const ProjectileRecord& record);

    const std::vector<FlyingProjectile>& GetFlying() const { return m_flying; }
    const std::vector<LandedProjectile>& GetLanded() const { return m_landed; }
    // Null before the first Draw.
    const SpriteBatchList* GetFlyingBatches() const { return m_flying_batches.get(); }
    const SpriteBatchList* GetLandedBatches() const { return m_landed_batches.get(); }

private:
    void Land(ecs::registry& reg, const FlyingProjectile& shot, const ProjectileRecord& record,
              const KdTree& agents_tree, u64 tick, std::vector<ecs::entity>& dead_agents);

    std::unique_ptr<SpriteBatchList> m_landed_batches;
    std::unique_ptr<SpriteBatchList> m_flying_batches;
    std::vector<FlyingProjectile> m_flying;
    std::vector<LandedProjectile> m_landed;
};

} // namespace systems
