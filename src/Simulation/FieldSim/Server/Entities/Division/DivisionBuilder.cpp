/*
 * Builds division entities from a filled template. The setters only store fields and return the
 * builder so that calls chain. Build(reg) creates the division entity, its agents, its
 * DivisionBuilderID and its Division. Build(reg, audio) does the same and then tries to give the
 * division its own copies of the march and combat sounds.
 */
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"

#include <imgui.h>

#include <optional>
#include <utility>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Engine/Segment.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

DivisionBuilder& DivisionBuilder::SetSize(i32 size)
{
    m_size = size;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetName(const std::string& name)
{
    m_name = name;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetType(i32 type)
{
    m_type = type;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetTeam(i32 team)
{
    m_team = team;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetPosition(const glm::vec2& position)
{
    m_position = position;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetMaxFiles(i32 max_files)
{
    m_max_files = max_files;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetSeparation(float separation)
{
    m_separation = separation;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetAI(const DivisionAI& ai)
{
    m_ai = ai;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetSounds(u32 march, u32 combat)
{
    m_march_sound = march;
    m_combat_sound = combat;
    return *this;
}

DivisionBuilder& DivisionBuilder::SetID(std::string&& id)
{
    m_id = std::move(id);
    return *this;
}

ecs::entity DivisionBuilder::Build(ecs::registry& reg, Audio& audio) const
{
    // The division is complete before any sound is copied, so a failed copy still returns a
    // working division that is merely silent.
    const ecs::entity division = Build(reg);
    const std::optional<u32> march = audio.CopySound(m_march_sound);
    const std::optional<u32> combat = audio.CopySound(m_combat_sound);
    // Sounds are attached only as a pair; DivisionSounds is never emplaced with just one of them.
    if (march && combat) {
        reg.emplace<DivisionSounds>(division, DivisionSounds{*march, *combat});
    } else {
        // The division keeps no reference to a copy that succeeded alone.
        if (march) audio.FreeSound(*march);
        if (combat) audio.FreeSound(*combat);
        Log("ENGINE ERROR: DivisionBuilder: unable to create DivisionsSounds component\n");
    }
    return division;
}

ecs::entity DivisionBuilder::Build(ecs::registry& reg) const
{
    const ecs::entity division = reg.create();

    // Copied because this method is const: the per-agent setters change the copy, never m_agent.
    AgentBuilder agent = m_agent;
    std::vector<ecs::entity> agents;
    // A negative or zero size reserves nothing and builds no agents; the Division then has no
    // living agents and IsDead() is true from the start.
    agents.reserve(m_size > 0 ? static_cast<std::size_t>(m_size) : 0);
    for (i32 i = 0; i < m_size; ++i) {
        agent.SetPosition(glm::vec3(0.0f, 0.0f, 0.0f));
        // Each agent gets the division entity as well as the team, so the agent knows which
        // division it belongs to.
        agent.SetTeam(m_team, division);
        agents.push_back(agent.Build(reg));
    }

    reg.emplace<DivisionBuilderID>(division, DivisionBuilderID{m_id});
    // This fixed front only sizes the formation to m_size; Deploy or an order fits it to a real
    // front later.
    const Formation formation(Segment(glm::vec2(0.0f, 0.0f), glm::vec2(100.0f, 100.0f)), m_size, m_separation);
    reg.emplace<Division>(division, std::move(agents), m_team, m_type, m_ai, formation);
    return division;
}

void DivisionBuilder::DrawImGui() const
{
    ImGui::Text("Name       : %s", m_name.c_str());
    ImGui::Text("Size       : %i", m_size);
    ImGui::Text("Separation : %f", m_separation);
    ImGui::Separator();
    m_agent.DrawImGui();
}
