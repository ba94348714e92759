#pragma once
// STUB until the division lands: the members the battle world calls, answering as a division without
// agents would. Replaced wholesale by the division's own header.
#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

class Division {
public:
    i32 GetTeam() const { return m_team; }
    bool IsDead() const { return true; }
    glm::vec2 GetCenterOfMass() const { return {0.0f, 0.0f}; }
    Formation& GetFormation() { return m_formation; }
    const Formation& GetFormation() const { return m_formation; }
    // Places the living agents on the slots of the formation fitted to front.
    void Deploy(ecs::registry&, const Segment&) {}

private:
    i32 m_team = 0;
    Formation m_formation;
};
