#pragma once
// The menu's description of an army: its team, the start of its deployment front, the division records
// it is made of (module keys, one entry per division) and whether the computer commands it. Build
// creates the army entity with all its divisions and agents, deployed on a front along +x.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class Audio;
class Module;

class ArmyBuilder {
public:
    std::vector<std::string>& GetDivisions() { return m_divisions; }
    const std::vector<std::string>& GetDivisions() const { return m_divisions; }
    i32 GetTeam() const { return m_team; }
    glm::vec2 GetPosition() const { return m_position; }

    void SetTeam(i32 team) { m_team = team; }
    void SetPosition(const glm::vec2& position) { m_position = position; }
    void SetAI(bool ai) { m_ai = ai; }
    // Appends `count` entries of `key`.
    void AddDivision(const std::string& key, i32 count);
    // Erases entry `index`, which must exist.
    void RemoveDivision(u64 index);

    // The soldiers of every entry found in the module's division table. An entry the module does not
    // know logs "SERVER ERROR: Could not find ArmyBuilder Division in module division DB\n" and counts 0.
    i32 CountSoldiers(const Module& module) const;

    // The entries the module knows: the divisions Build makes. Logs nothing.
    u64 CountDivisions(const Module& module) const;

    // Builds every listed division (the team set to m_team), deploys them together on a front from
    // m_position along +x as wide as Army::FrontWidthFor their soldiers, and creates the army entity
    // with its Army (and an ArmyAI when m_ai is set). An entry the module does not know is logged as in
    // CountSoldiers and skipped. The first `voiced` divisions built get their own sounds, the others
    // none (the mixing engine holds only so many).
    ecs::entity Build(ecs::registry& reg, const Module& module, Audio& audio, u64 voiced) const;
    // Every division with its sounds.
    ecs::entity Build(ecs::registry& reg, const Module& module, Audio& audio) const;

    i32 m_team = 0;
    glm::vec2 m_position{0.0f, 0.0f};
    std::vector<std::string> m_divisions;
    bool m_ai = true;
};
