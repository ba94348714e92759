#pragma once
// The player's order logic answered by the battle world itself: queries go to the world's spatial
// queries and registry, orders are pushed into its command queue (or deployed at once during the
// deployment stage). The battle screen makes one per frame around its world and hands it to
// BattleOrders::Update and RandomGoTo.
#include "Simulation/FieldSim/Client/OrderWorld.h"

class FieldSimServer;

class ServerOrderWorld final : public OrderWorld {
public:
    // The world is lent for the object's lifetime.
    explicit ServerOrderWorld(FieldSimServer& server) : m_server(server) {}

    std::vector<ecs::entity> DivisionsInRect(const Rect& rect) override;
    std::vector<ecs::entity> AgentsInRect(const Rect& rect) override;
    // An entity that is not a division has no team: -1, never anyone's enemy.
    int DivisionTeam(ecs::entity division) override;
    // An agent without a position answers (0, 0).
    glm::vec2 AgentPosition(ecs::entity agent) override;
    // Packs fresh copies of the divisions' components read now; entities that are not divisions get no
    // front. An arrow without length gives no fronts.
    std::vector<std::pair<ecs::entity, Segment>> PackDivisions(const Segment& arrow, const std::vector<ecs::entity>& divisions) override;
    bool InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& fronts) override;
    void PushReform(ecs::entity division, const Segment& front) override;
    void PushAttack(ecs::entity division, ecs::entity target) override;
    void PushAgentGoTo(ecs::entity agent, glm::vec2 goal) override;

private:
    FieldSimServer& m_server;
};
