#pragma once
// An army: the divisions of one team, its front line and centre, and whether it still lives and stands
// idle. The battle-AI system updates every army once per tick before any army AI runs; the army acts on
// its divisions only through re-form orders on the command queue.
//
// Sections: component and accessors; per-tick update; front geometry; orders; debug lines.
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Entity.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"

class Division;
class LineRenderer;
struct SimContext;

class Army {
public:
    static constexpr u32 FRONT_COLOR = 0xff00ff00u;  // the front and the way it faces
    static constexpr u32 CENTER_COLOR = 0xffffffffu; // the cross at the centre
    static constexpr float MAX_FRONT_WIDTH = 800.0f;

    // Alive and idle until the first update says otherwise.
    Army(std::vector<ecs::entity>&& divisions, const Segment& front, glm::vec2 center, i32 team);

    const std::vector<ecs::entity>& GetDivisions() const { return m_divisions; }
    glm::vec2 GetCenter() const { return m_center; }
    const Segment& GetFront() const { return m_front; }
    i32 GetTeam() const { return m_team; }
    bool IsDead() const { return !m_alive; }
    // Every division is dead, idle or moving (as of the last update): nothing is fighting.
    bool AllDivisionsIdle() const { return m_all_idle; }
    // Some living division is idle or moving, free for the army's orders (read now, not at the update).
    bool HasFreeDivision(SimContext& ctx) const;

    // --- Per-tick update --------------------------------------------------------------------------

    // UpdateCenter, UpdateAlive, UpdateAllIdle. An army without divisions is dead and idle afterwards.
    void Update(SimContext& ctx);
    // The mean centre of mass of the living divisions; unchanged when none lives.
    void UpdateCenter(SimContext& ctx);
    void UpdateAlive(SimContext& ctx);
    void UpdateAllIdle(SimContext& ctx);

    i32 CountSoldiers(SimContext& ctx) const;
    float GetFrontWidth(SimContext& ctx) const;

    // --- Front geometry ---------------------------------------------------------------------------

    // Front width for n soldiers: n / 2 × 0.5 up to 199, n / ⌊n / 100⌋ × 0.5 from 200 to 1099 (a saw-tooth
    // between 50 and 75), n / 10 × 0.5 from 1100, never above 800.
    static float FrontWidthFor(i32 soldiers);

    // A front of `width` through the centre, across the line from `target` to the centre, whose ranks
    // extend away from the target. A target on the centre keeps the current facing.
    Segment GetFacingSegment(glm::vec2 target, float width) const;

    // Whether the front must turn to face `target`: false within one unit of the army's centre,
    // otherwise when the cosine between the front's normal and the line from the target to the centre
    // is below max_cos. Only a target well ahead needs no turn; one off to the side or behind does.
    bool NeedsToTurn(glm::vec2 target, float max_cos) const;

    // The living army of another team whose centre is nearest to this one's (`self` is this army's
    // entity, skipped); null when there is none. On equal distances the army stored last wins.
    ecs::entity FindClosestEnemyArmy(SimContext& ctx, ecs::entity self) const;

    // Whether the centre of mass of some living division lies less than `radius` from `point`.
    bool HasLivingDivisionWithin(SimContext& ctx, glm::vec2 point, float radius) const;
    // The centre of mass of the living division nearest to `from` (the first listed on a tie); the
    // army's centre when none lives.
    glm::vec2 NearestLivingDivision(SimContext& ctx, glm::vec2 from) const;

    // --- Orders -----------------------------------------------------------------------------------

    // Makes `front` the army's front and shares it among the divisions (dead ones too), pushing one
    // re-form order per division that gets a piece, except to a division busy with an enemy: its
    // piece stays empty rather than the order tearing it out of its fight.
    void Reform(SimContext& ctx, const Segment& front);
    // Reform on the current front moved so that its midpoint is `point`.
    void MoveTo(SimContext& ctx, glm::vec2 point);

    // --- Debug ------------------------------------------------------------------------------------

    // The front, the way it faces (10 units from its midpoint against the normal) and a white cross at
    // the centre, as emit(glm::vec2 from, glm::vec2 to, u32 colour 0xAABBGGRR).
    template <class Emit>
    void DebugLines(Emit&& emit) const;
    // Queues those lines, at depth 0, on the line renderer.
    void DebugDraw(LineRenderer& renderer) const;

private:
    // Living and neither idle nor moving.
    static bool IsBusy(const Division& division);

    std::vector<ecs::entity> m_divisions; // in builder order
    glm::vec2 m_center{0.0f, 0.0f};
    Segment m_front;
    i32 m_team = 0;
    bool m_alive = true;
    bool m_all_idle = true;
};

template <class Emit>
void Army::DebugLines(Emit&& emit) const
{
    const glm::vec2 mid = m_front.Midpoint();
    emit(m_front.a, m_front.b, FRONT_COLOR);
    emit(mid, mid - m_front.Normal() * 10.0f, FRONT_COLOR);
    const glm::vec2 c = m_center;
    emit(glm::vec2(c.x - 0.5f, c.y - 0.5f), glm::vec2(c.x + 0.5f, c.y + 0.5f), CENTER_COLOR);
    emit(glm::vec2(c.x - 0.5f, c.y + 0.5f), glm::vec2(c.x + 0.5f, c.y - 0.5f), CENTER_COLOR);
}
