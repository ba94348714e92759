/*
 * Tests for building divisions from a template. Building creates the division's agents, its
 * formation, its ID record and copies of its march and combat sounds. An empty template yields a
 * dead division, and a failed sound copy leaves no sounds behind and logs one error. Each build
 * gets a fresh AI machine, and the debug view's text is read back through ImGui's log buffer. The
 * fixture gives every test its own sound bank and registry.
 */
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"
#include "support/HeadlessGuiContext.h"

namespace {

using armytest::SoundBank;
using armytest::Template;

// The exact line expected in the captured log, trailing newline included; the last test checks
// that it appears only once.
constexpr const char* SOUNDS_ERROR = "ENGINE ERROR: DivisionBuilder: unable to create DivisionsSounds component\n";

class DivisionBuilderTest : public ::testing::Test {
protected:
    // Reserves the registry's storages before any build, so each test starts on a fresh, prepared
    // registry.
    DivisionBuilderTest() { ReserveSimulationStorages(reg); }

    SoundBank sounds;
    ecs::registry reg;
};

TEST_F(DivisionBuilderTest, BuildsTheDivisionWithItsAgentsAtTheOrigin)
{
    DivisionBuilder builder = Template(sounds, 12, 1.5f);
    builder.SetTeam(3).SetType(DivisionType::CAVALRY).SetID("Divisions/riders.json");
    const ecs::entity e = builder.Build(reg, sounds.audio);

    const Division& division = reg.get<Division>(e);
    ASSERT_EQ(division.GetAgents().size(), 12u);
    EXPECT_EQ(division.GetAliveCount(), 12);
    EXPECT_EQ(division.GetTeam(), 3);
    EXPECT_EQ(division.GetType(), DivisionType::CAVALRY);
    EXPECT_EQ(division.GetCenterOfMass(), glm::vec2(0.0f, 0.0f));
    std::set<ecs::entity> distinct;
    for (const ecs::entity agent : division.GetAgents()) {
        distinct.insert(agent);
        const auto& p = reg.get<component::position>(agent);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(reg.get<component::Team>(agent).team, 3);
        // Each agent's Team component points back to the division entity that owns it.
        EXPECT_EQ(reg.get<component::Team>(agent).division, e);
        EXPECT_TRUE(reg.all_of<component::AgentAI>(agent));
    }
    // Twelve distinct entities: the builder never reuses one agent for two slots.
    EXPECT_EQ(distinct.size(), 12u);

    // One rank of 12 from the origin along the diagonal: 18 units.
    const Formation& f = division.GetFormation();
    EXPECT_EQ(f.GetSize(), 12);
    EXPECT_EQ(f.GetCols(), 12);
    EXPECT_EQ(f.GetRows(), 1);
    EXPECT_EQ(f.GetSegment().a, glm::vec2(0.0f, 0.0f));
    EXPECT_NEAR(f.GetSegment().b.x, 18.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(f.GetSegment().b.y, 18.0f / std::sqrt(2.0f), 1e-4f);

    EXPECT_EQ(reg.get<DivisionBuilderID>(e).m_id, "Divisions/riders.json");
    EXPECT_TRUE(reg.all_of<DivisionSounds>(e));
    // The template itself is not changed by building.
    EXPECT_EQ(builder.GetSize(), 12);
}

TEST_F(DivisionBuilderTest, AnEmptyTemplateBuildsADeadDivision)
{
    const ecs::entity e = Template(sounds, 0).Build(reg, sounds.audio);
    const Division& division = reg.get<Division>(e);
    EXPECT_TRUE(division.GetAgents().empty());
    EXPECT_TRUE(division.IsDead());
    EXPECT_EQ(division.GetFormation().GetSize(), 0);
    // Counts AgentAI components across the whole registry, so no agent was created anywhere.
    EXPECT_EQ(reg.storage<component::AgentAI>().size(), 0u);
}

TEST_F(DivisionBuilderTest, EachDivisionGetsItsOwnSoundCopies)
{
    DivisionBuilder builder = Template(sounds, 2);
    builder.SetID("Divisions/twice.json");
    const u64 sounds_before = sounds.audio.GetSoundCount();
    const ecs::entity first = builder.Build(reg, sounds.audio);
    const ecs::entity second = builder.Build(reg, sounds.audio);
    // Two builds, each copying one march and one combat sound, give four new sounds.
    EXPECT_EQ(sounds.audio.GetSoundCount(), sounds_before + 4);

    const DivisionSounds a = reg.get<DivisionSounds>(first);
    const DivisionSounds b = reg.get<DivisionSounds>(second);
    // The two divisions' copies and the template's own two sounds; six distinct IDs mean nothing
    // is shared.
    const std::set<u32> ids = {a.m_march_sound, a.m_combat_sound, b.m_march_sound, b.m_combat_sound,
                               sounds.march,    sounds.combat};
    EXPECT_EQ(ids.size(), 6u) << "every copy is a sound of its own";
    EXPECT_EQ(reg.get<DivisionBuilderID>(first).m_id, "Divisions/twice.json");
    EXPECT_EQ(reg.get<DivisionBuilderID>(second).m_id, "Divisions/twice.json");
}

TEST_F(DivisionBuilderTest, AFailedCopyLeavesNoSoundsAndNoStrayCopy)
{
    struct Case {
        const char* what;
        u32 march;
        u32 combat;
    };
    // Per the case names, sounds.stream is the sound that cannot be copied, placed in one slot or
    // both.
    const std::vector<Case> cases = {
        {"combat sound cannot be copied", sounds.march, sounds.stream},
        {"march sound cannot be copied", sounds.stream, sounds.combat},
        {"neither can be copied", sounds.stream, sounds.stream},
    };
    for (const Case& c : cases) {
        DivisionBuilder builder = Template(sounds, 3);
        builder.SetSounds(c.march, c.combat);
        const u64 sounds_before = sounds.audio.GetSoundCount();
        LogCapture log;
        const ecs::entity e = builder.Build(reg, sounds.audio);
        // The count is unchanged even when the march copy succeeded before the combat copy failed,
        // so no stray copy is left behind.
        EXPECT_EQ(sounds.audio.GetSoundCount(), sounds_before) << c.what;
        EXPECT_FALSE(reg.all_of<DivisionSounds>(e)) << c.what;
        EXPECT_EQ(reg.get<Division>(e).GetAgents().size(), 3u) << c.what;
        const std::string text = log.Text();
        EXPECT_NE(text.find(SOUNDS_ERROR), std::string::npos) << c.what;
        // The first and last matches coincide only when the error occurs exactly once.
        EXPECT_EQ(text.find(SOUNDS_ERROR), text.rfind(SOUNDS_ERROR)) << c.what << ": reported once";
    }
}

TEST_F(DivisionBuilderTest, EveryDivisionStartsWithAFreshCopyOfTheTemplateMachine)
{
    const DivisionBuilder archers = Template(sounds, 4, 1.0f, 35.0f);
    const ecs::entity e = archers.Build(reg, sounds.audio);
    // std::get_if yields null when the variant holds another machine, and the ASSERT stops the
    // test before that pointer is dereferenced.
    const auto* ai = std::get_if<DivisionArcherAI>(&reg.get<Division>(e).GetAI().AsVariant());
    ASSERT_NE(ai, nullptr);
    // The fourth template argument reaches the archer machine's range.
    EXPECT_EQ(ai->m_range, 35.0f);

    // A new template holds an infantry machine in its first state.
    const ecs::entity infantry = Template(sounds, 4).Build(reg, sounds.audio);
    const auto* first = std::get_if<DivisionInfantryAI>(&reg.get<Division>(infantry).GetAI().AsVariant());
    ASSERT_NE(first, nullptr);
    // A fresh infantry machine starts idle with no target.
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::S_IDLE>(first->m_state));
    EXPECT_EQ(first->m_target, ecs::null);
}

TEST(DivisionBuilder, ANewTemplateIsEmpty)
{
    const DivisionBuilder builder;
    EXPECT_EQ(builder.GetSize(), 0);
    EXPECT_EQ(builder.GetName(), "");
    EXPECT_EQ(builder.GetType(), DivisionType::INFANTRY);
    EXPECT_EQ(builder.GetID(), "");
    EXPECT_EQ(builder.GetSeparation(), 0.0f);
    EXPECT_FALSE(builder.GetAgentBuilder().m_has_ai);
}

// The debug view's lines, captured through the GUI's own text log.
TEST(DivisionBuilder, DebugViewShowsNameSizeSeparationAndTheSoldier)
{
    CreateHeadlessGuiContext(ImVec2(800, 600), false);
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::NewFrame();
    ImGui::Begin("Division builder test");
    // From here on, ImGui text output is also written to the context's LogBuffer.
    ImGui::LogToBuffer();
    DivisionBuilder builder;
    builder.m_agent = armytest::Soldier();
    builder.SetName("Spearmen").SetSize(24).SetSeparation(1.5f);
    builder.DrawImGui();
    // Copied before LogFinish, which clears a buffer log, and before the context is destroyed.
    const std::string text = context->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);

    // rfind with position 0 returns 0 only when the text starts with these three lines; %f prints
    // 1.5 as 1.500000.
    EXPECT_EQ(text.rfind("Name       : Spearmen\nSize       : 24\nSeparation : 1.500000\n", 0), 0u) << text;
    // The soldier's fields follow the builder's own lines, so this is only a search for the
    // substring.
    EXPECT_NE(text.find("HP               : 50"), std::string::npos) << text;
}

} // namespace
