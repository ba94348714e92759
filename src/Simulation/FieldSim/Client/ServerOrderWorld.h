#pragma once
// The player's order logic answered by a battle world: queries go to the world's registry and look-ups,
// orders become commands in its queue (executed 15 ticks later), and a deployment re-form goes straight
// to the world's instant re-form.
#include "Simulation/FieldSim/Client/OrderWorld.h"

class FieldSimServer;

class ServerOrderWorld final : public OrderWorld {
public:
    explicit ServerOrderWorld(FieldSimServer& server) : m_server(server) {}

    std::vector<ecs::entity> DivisionsInRect(const Rect& rect) override;
    std::vector<ecs::entity> AgentsInRect(const Rect& rect) override;
    // -1 for an entity that is no division, so it never counts as the player's.
    int DivisionTeam(ecs::entity division) override;
    // The origin for an entity without a position.
    glm::vec2 AgentPosition(ecs::entity agent) override;

    // Fresh copies of the divisions' components share the arrow; entities that are no longer divisions
    // are left out.
    std::vector<std::pair<ecs::entity, Segment>> PackDivisions(const Segment& arrow, const std::vector<ecs::entity>& divisions) override;
    bool InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& fronts) override;

    void PushReform(ecs::entity division, const Segment& front) override;
    void PushAttack(ecs::entity division, ecs::entity target) override;
    void PushAgentGoTo(ecs::entity agent, glm::vec2 goal) override;

private:
    FieldSimServer& m_server;
};
