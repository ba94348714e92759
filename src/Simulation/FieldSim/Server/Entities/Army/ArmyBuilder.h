#pragma once
// STUB until the armies land: the menu's description of an army, with the members the battle world
// calls. Build creates nothing yet. Replaced wholesale by the army's own header.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class Audio;
class Module;

class ArmyBuilder {
public:
    void SetTeam(i32 team) { m_team = team; }
    void SetPosition(const glm::vec2& position) { m_position = position; }
    // Soldiers of all the army's divisions.
    i32 CountSoldiers(const Module&) const { return 0; }
    // Creates the army, its divisions and their agents, deployed from m_position; the army entity.
    ecs::entity Build(ecs::registry&, const Module&, Audio&) { return ecs::null; }

    i32 m_team = 0;
    glm::vec2 m_position{0.0f, 0.0f};
    std::vector<std::string> m_divisions;
    bool m_ai = true;
};
