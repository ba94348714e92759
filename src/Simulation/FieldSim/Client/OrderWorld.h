#pragma once
// What the player's order logic asks of the battle: the world's queries and command pushes, and the
// one step that needs the divisions themselves (sharing an arrow among them). The battle screen answers
// it from its battle world; tests answer it with a small fake.
#include <glm/vec2.hpp>

#include <utility>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Rect.h"
#include "Engine/Segment.h"

class OrderWorld {
public:
    virtual ~OrderWorld() = default;

    // Distinct divisions with an agent inside the rectangle.
    virtual std::vector<ecs::entity> DivisionsInRect(const Rect& rect) = 0;
    // Living agents inside the rectangle.
    virtual std::vector<ecs::entity> AgentsInRect(const Rect& rect) = 0;
    virtual int DivisionTeam(ecs::entity division) = 0;
    virtual glm::vec2 AgentPosition(ecs::entity agent) = 0;

    // The arrow shared among these divisions, one (division, front) per division in the given order.
    virtual std::vector<std::pair<ecs::entity, Segment>> PackDivisions(const Segment& arrow, const std::vector<ecs::entity>& divisions) = 0;
    // During deployment: re-form at once; false, and nothing moved, when a front leaves its zone.
    virtual bool InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& fronts) = 0;

    virtual void PushReform(ecs::entity division, const Segment& front) = 0;
    virtual void PushAttack(ecs::entity division, ecs::entity target) = 0;
    virtual void PushAgentGoTo(ecs::entity agent, glm::vec2 goal) = 0;
};
