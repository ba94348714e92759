#pragma once
// A division (a registry component): the agents of one team that fight as a body, their formation,
// counters that summarise what the agents are doing, their centre of mass, and the division's state
// machine.
//
// A division never moves an agent itself (except when deploying): it gives each agent a goal through
// component::AgentAI::GoTo and lets the agents' tasks, physics and borders do the walking. Its own
// decisions belong to its DivisionAI, which it only notifies of executed orders.
//
// Orders (see SimCommandManager): a reform or attack order is prepared in the first tick the queue
// sees it (PrepareCommand sizes the formation to the living agents, TakeSnapshot copies what the slot
// assignment needs) and its slots are computed off the main thread (ComputeReformSlots, which touches
// no registry); at the order's tick OnCommand sends the agents to those slots. A go-to order shifts the
// whole body rigidly and needs no slots.
//
// Sections: DivisionSnapshot · Division (accessors, statistics, orders, placement, debug view)
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/AgentSlots.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

struct SimContext;

// --- DivisionSnapshot -----------------------------------------------------------------------------

// What the slot assignment needs of a division, copied on the simulation thread so that the worker
// computing the slots never touches the registry.
struct DivisionSnapshot {
    std::vector<ecs::entity> m_agents;  // the living agents, in the division's order
    std::vector<glm::vec2> m_positions; // their positions at snapshot time, same order
    Formation m_formation;              // the division's formation
};

// --- Division -------------------------------------------------------------------------------------

class Division {
public:
    // Every agent counts as alive; the centre of mass is (0, 0) until the first statistics update or
    // deployment. `type` is a DivisionType.
    Division(std::vector<ecs::entity> agents, i32 team, i32 type, const DivisionAI& ai, const Formation& formation);

    // The first GetAliveCount() entries are the living agents, the rest dead ones.
    const std::vector<ecs::entity>& GetAgents() const { return m_agents; }
    i32 GetTeam() const { return m_team; }
    i32 GetType() const { return m_type; }
    DivisionAI& GetAI() { return m_ai; }
    const DivisionAI& GetAI() const { return m_ai; }
    Formation& GetFormation() { return m_formation; }
    const Formation& GetFormation() const { return m_formation; }
    glm::vec2 GetCenterOfMass() const { return m_center_of_mass; }
    i32 GetAliveCount() const { return m_alive; }
    i32 GetDeadCount() const { return static_cast<i32>(m_agents.size()) - m_alive; }
    i32 GetIdleCount() const { return m_idle; }
    i32 GetInCombatCount() const { return m_in_combat; }
    i32 GetInFormationCount() const { return m_in_formation; }
    i32 GetMovingCount() const { return m_moving; }
    bool IsDead() const { return m_alive < 1; }

    // --- Statistics ---

    // Recounts the living agents by what their top task is (idle, in combat, moving: at most one each)
    // and whether they stand inside the formation, and recomputes the centre of mass. Agents found dead
    // are swapped behind the living ones. Reads only this division's agents' AgentAI, Health and
    // position, and writes only this division, so divisions update in parallel. A division without
    // living agents only clears its counters (its centre of mass stays where it was).
    void UpdateStats(const ecs::registry& reg);

    // --- Orders ---

    // The front of this division facing `target`: perpendicular to the line from the centre of mass to
    // the target, as long as the current front, half a depth nearer the target, so that the formation's
    // rectangle stays centred on the centre of mass with its ranks extending away from the target. A
    // target on the centre of mass itself (or not finite) gives no direction: the current facing is kept.
    Segment GetFacingSegment(glm::vec2 target) const;

    // First step of an order: reform and attack size the formation to the living agents; a go-to needs
    // nothing; an agent order logs "MOD WARN: %s: %d: Unhandled command\n".
    void PrepareCommand(const SimCommand& cmd);

    // The living agents with their current positions, and the formation.
    DivisionSnapshot TakeSnapshot(const ecs::registry& reg) const;

    // The most soldiers a division may have so that the plan of its re-form (ComputeReformSlots) ends
    // within a tenth of the 15 ticks (500 ms) an order waits before it executes, on one core, where the
    // order's tick waits for it. At 1,000 every layout an order makes (a scattered division onto a
    // block or a rank, a block marched, turned or both, a rank folding into a file or a column, a file
    // turned, a block into a file or a rank, soldiers bunched on a few spots or on one) plans in at
    // most about 21 million units of work (costs built and reduced costs computed): 4 to 61 ms of
    // processor time in the Release build on one core of the shared 8-core build machine, in runs at
    // load average 28 and 58 to 72. At 1,500 a rank folding into a file, a file turning and a block
    // into a rank took 66 to 101 ms there, no margin left; a cap of 1,100 would need 25 million. The
    // cost matrix is 8 bytes per agent and slot. The module loader refuses larger divisions.
    static constexpr i32 MAX_SLOT_ASSIGNMENT_SIZE = 1000;

    // Assigns the snapshot's agents to the slots of its formation fitted to `front`, by least total
    // squared distance: one (agent, slot position) pair per slot, in slot order. Pure: safe on any
    // thread, any number at once. Should the agent and slot counts differ (a snapshot not prepared by
    // PrepareCommand), the surplus agents get no slot and the surplus slots stay empty.
    static AgentSlots ComputeReformSlots(const DivisionSnapshot& snapshot, const Segment& front);

    // An order at its tick. Reform: agents to their slots, formation fitted to the order's front.
    // Attack: agents to their slots, formation fitted to the front facing the target's current centre.
    // Go-to: every living agent's stand position shifted by goal − front midpoint, formation moved onto
    // the goal. Each then tells the DivisionAI. An agent order logs "MOD WARN: %s: %d: Unhandled command\n".
    void OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd, AgentSlots& slots);

    // GoTo of each pair's slot on its agent (agents that died since still get it; their tasks no longer run).
    void SendAgentsToSlots(ecs::registry& reg, const AgentSlots& slots) const;

    // --- Placement ---

    // Puts the living agents at once on the slots of the formation fitted to `front`, agent i on slot i,
    // at rest (velocity, acceleration and force zero), each with its slot as goal; the centre of mass
    // becomes the mean of the slots taken.
    void Deploy(ecs::registry& reg, const Segment& front);

    // --- Debug view ---

    // Counters with their shares, then the AI's and the formation's views.
    void DrawImGui() const;

private:
    std::vector<ecs::entity> m_agents;
    i32 m_team = 0;
    i32 m_type = 0;
    DivisionAI m_ai;
    Formation m_formation;
    glm::vec2 m_center_of_mass{0.0f, 0.0f};
    i32 m_alive = 0;
    i32 m_idle = 0;
    i32 m_in_combat = 0;
    i32 m_in_formation = 0;
    i32 m_moving = 0;
};
