#include "Simulation/FieldSim/Server/Systems/Projectiles.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "Engine/Assert.h"
#include "Engine/Camera.h"
#include "Engine/ScopedTimer.h"
#include "Module/Module.h"
#include "Renderer/FillInstances.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/SpriteRenderer.h"
#include "Simulation/FieldSim/Server/Damage.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/ProjectileTable.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

namespace {
// The sprite rotation of a projectile flying along d.
float FlightAngle(glm::vec2 d) { return -std::atan2(d.y, d.x) - Projectiles::SPRITE_ROTATION; }
} // namespace

Projectiles::Projectiles()
{
    m_flying.reserve(RESERVED);
    m_landed.reserve(RESERVED);
}

Projectiles::~Projectiles() = default;

void Projectiles::step(SimContext& ctx)
{
    step(ctx.reg, ctx.module.GetProjectiles(), ctx.agents_tree, ctx.tick, ctx.dt, ctx.dead_agents);
}

void Projectiles::step(ecs::registry& reg, const ProjectileTable& table, const KdTree& agents_tree, u64 tick, float dt,
                       std::vector<ecs::entity>& dead_agents)
{
    ScopedTimer timer(&m_step_ms);
    const std::vector<ProjectileRecord>& records = table.GetRecords();

    // Shots released in this tick fly in this tick.
    auto& buffers = reg.storage<component::ProjectileBuffer>();
    for (const ecs::entity shooter : buffers) {
        std::vector<FlyingProjectile>& shots = buffers.get(shooter).projectiles;
        while (!shots.empty()) {
            QM_ASSERT(shots.back().projectile < records.size() && "projectile index out of range");
            m_flying.push_back(shots.back());
            shots.pop_back();
        }
    }

    size_t i = 0;
    while (i < m_flying.size()) {
        FlyingProjectile& shot = m_flying[i];
        const glm::vec2 d = shot.target - shot.position;
        const float m = glm::dot(d, d);
        const float len = std::sqrt(m);
        if (!std::isfinite(len)) {
            // A shot with no finite place or aim can neither hit nor lie anywhere.
            shot = m_flying.back();
            m_flying.pop_back();
            continue;
        }
        // A shot aimed at its own position has no direction: it lands where it is.
        if (len > 0.0f) {
            const glm::vec2 next = shot.position + (d / len) * shot.speed * dt;
            const glm::vec2 step = next - shot.position;
            if (m - glm::dot(step, step) > 0.0f) {
                shot.position = next;
                ++i;
                continue;
            }
            shot.position = shot.position + (d / len) * len * LANDING_FRACTION;
        }
        Land(reg, shot, records[shot.projectile], agents_tree, tick, dead_agents);
        // The moved-in projectile is handled next, in this same slot.
        shot = m_flying.back();
        m_flying.pop_back();
    }
}

void Projectiles::Land(ecs::registry& reg, const FlyingProjectile& shot, const ProjectileRecord& record,
                       const KdTree& agents_tree, u64 tick, std::vector<ecs::entity>& dead_agents)
{
    // The hit test is about the aim point, not where the shot stopped. The first agent the query
    // reaches takes the whole shot, dying or not, friend or foe; an agent killed earlier in this
    // tick is still in the tree and only loses more hp.
    bool struck = false;
    agents_tree.QueryRadius(shot.target, HIT_RADIUS, [&](const KdTree::node& n) {
        if (struck) return;
        struck = true;
        const ecs::entity agent{n.id};
        const i32 damage = DamagePoints(record.MultiplyByWeight(shot.speed));
        if (reg.get<component::Health>(agent).TakeDamage(damage, tick)) dead_agents.push_back(agent);
    });
    if (struck || !record.draw_landed) return;

    const glm::vec2 d = shot.target - shot.position;
    const float len = glm::length(d);
    glm::vec2 at = shot.position;
    if (len > 0.0f) at -= (d / len) * LANDED_SET_BACK;
    m_landed.push_back({at.x, at.y, FlightAngle(d), shot.projectile});
}

SpriteInstance Projectiles::FlyingSprite(const FlyingProjectile& projectile, const ProjectileRecord& record)
{
    const glm::vec2 d = projectile.target - projectile.position;
    const float len = glm::length(d);
    // Shifted forward along the flight by the length of its scale, so the head leads.
    const glm::vec2 offset = len > 0.0f ? (d / len) * glm::length(record.scale) : glm::vec2(0.0f);
    SpriteInstance s{};
    s.position = {projectile.position.x, projectile.position.y, projectile.position.y + FLYING_DEPTH};
    s.offset = offset;
    s.size = record.scale;
    s.rotation = FlightAngle(d);
    s.color = 0xFFFFFFFF;
    s.frame = 0;
    s.texture_slot = 0;
    return s;
}

SpriteInstance Projectiles::LandedSprite(const LandedProjectile& landed, const ProjectileRecord& record)
{
    SpriteInstance s{};
    s.position = {landed.x, landed.y, landed.y + LANDED_DEPTH};
    s.offset = {0.0f, 0.0f};
    s.size = record.scale;
    s.rotation = landed.angle;
    s.color = 0xFFFFFFFF;
    s.frame = 0;
    s.texture_slot = 0;
    return s;
}

void Projectiles::Draw(const Module& module, const Camera& camera, SpriteRenderer& renderer)
{
    Draw(module.GetProjectiles(), camera, renderer);
}

void Projectiles::Draw(const ProjectileTable& table, const Camera& camera, SpriteRenderer& renderer)
{
    ScopedTimer timer(&m_draw_ms);
    if (!m_landed_batches) m_landed_batches = SpriteBatchList::Create();
    if (!m_flying_batches) m_flying_batches = SpriteBatchList::Create();
    const std::vector<ProjectileRecord>& records = table.GetRecords();

    // Every projectile image is one frame; a batch holds up to 16 of them, and the projectile that
    // needs a 17th starts the next batch of the list.
    const auto texture_of = [](const ProjectileRecord& record) { return SpriteTexture{record.texture, 1, 1, 1, 1}; };

    size_t next = 0;
    FillSpriteBatchList(*m_flying_batches, m_flying.size(), [&](SpriteDraw& draw) {
        while (next < m_flying.size()) {
            const FlyingProjectile& p = m_flying[next++];
            if (!camera.IsVisible(p.position, VISIBILITY_MARGIN)) continue;
            draw = {FlyingSprite(p, records[p.projectile]), texture_of(records[p.projectile])};
            return true;
        }
        return false;
    });

    next = 0;
    FillSpriteBatchList(*m_landed_batches, m_landed.size(), [&](SpriteDraw& draw) {
        while (next < m_landed.size()) {
            const LandedProjectile& l = m_landed[next++];
            if (!camera.IsVisible({l.x, l.y}, VISIBILITY_MARGIN)) continue;
            draw = {LandedSprite(l, records[l.projectile]), texture_of(records[l.projectile])};
            return true;
        }
        return false;
    });

    const glm::mat4 vp = camera.GetViewProjection();
    renderer.Draw(vp, *m_flying_batches, 0.0f, 0);
    renderer.Draw(vp, *m_landed_batches, 0.0f, 0);
}

} // namespace systems
