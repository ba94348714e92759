#pragma once
// The template of one kind of division: the soldier it is made of, how many, how far apart they stand,
// the state machine it starts with, its two sounds and its name. The module's division loader fills one
// per division document; an army copies it, sets the team and builds from the copy. A plain value:
// copies share the agent template's sprite sheet.
//
// Fill it through the setters, which chain (each returns the builder). Every field starts at zero or
// empty, the state machine as a fresh infantry machine.
#include <string>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

class Audio;

class DivisionBuilder {
public:
    DivisionBuilder& SetSize(i32 size);
    DivisionBuilder& SetName(const std::string& name);
    DivisionBuilder& SetType(i32 type); // a DivisionType
    DivisionBuilder& SetTeam(i32 team);
    DivisionBuilder& SetPosition(const glm::vec2& position); // kept for the army; Build does not read it
    DivisionBuilder& SetMaxFiles(i32 max_files);             // kept from the document; nothing reads it
    DivisionBuilder& SetSeparation(float separation);
    DivisionBuilder& SetAI(const DivisionAI& ai);
    // Module sound ids of the march and combat loops; every division built gets its own copies.
    DivisionBuilder& SetSounds(u32 march, u32 combat);
    // The record's module key, carried by every division built from it (DivisionBuilderID).
    DivisionBuilder& SetID(std::string&& id);

    i32 GetSize() const { return m_size; }
    std::string GetName() const { return m_name; }
    i32 GetType() const { return m_type; }
    i32 GetTeam() const { return m_team; }
    float GetSeparation() const { return m_separation; }
    const std::string& GetID() const { return m_id; }
    i32 GetMaxFiles() const { return m_max_files; }
    const DivisionAI& GetAI() const { return m_ai; }
    u32 GetMarchSound() const { return m_march_sound; }
    u32 GetCombatSound() const { return m_combat_sound; }
    const AgentBuilder& GetAgentBuilder() const { return m_agent; }

    // Creates the division entity: m_size agents at the origin carrying {m_team, the division}, its
    // DivisionBuilderID, its Division (a formation of m_size on the front (0, 0)-(100, 100), a copy of
    // m_ai) and, when both sounds can be copied, its DivisionSounds. When a copy fails the error is
    // logged, the division gets no sounds and no copy is left behind. The agents stay at the origin
    // until the division is deployed.
    ecs::entity Build(ecs::registry& reg, Audio& audio) const;
    // The same division without sounds of its own: it marches and fights silently.
    ecs::entity Build(ecs::registry& reg) const;

    // Name, size and separation, then the agent template's lines.
    void DrawImGui() const;

    AgentBuilder m_agent; // the template of every soldier, assigned by the loader

private:
    i32 m_size = 0;
    std::string m_name;
    i32 m_type = DivisionType::INFANTRY;
    i32 m_team = 0;
    glm::vec2 m_position{0.0f, 0.0f};
    i32 m_max_files = 0;
    float m_separation = 0.0f;
    DivisionAI m_ai{};
    u32 m_march_sound = 0;
    u32 m_combat_sound = 0;
    std::string m_id;
};
