/*
 * Tests the division sounds system. Each tick it moves every living division's march and combat
 * loops to its centre of mass and sets their volumes from how many agents walk and how many fight.
 * When it finds a division dead, it stops both loops and removes the division's sound component,
 * and it never visits divisions without that component. Free functions are checked directly: the
 * volume curve, how many divisions get sounds from the free mixer sources, and the debug emitters
 * written for living divisions with sounds. A GL test draws the emitter rings through a camera in
 * pixel units and reads pixels back.
 */
#include "Simulation/FieldSim/Server/Systems/DivisionSounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Audio/SoundCommand.h"
#include "Engine/Camera.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/RenderTestSupport.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/GLContext.h"

namespace {

using armytest::SoundBank;
using armytest::Template;

// One expected command: its kind, its sound id and the first two value slots. ExpectCommands also
// requires the third slot to be 0.
struct Expected {
    u32 kind;
    u32 sound;
    float x, y;
};

void ExpectCommands(const std::vector<SoundCommand>& got, const std::vector<Expected>& want, const char* what)
{
    // ASSERT returns from the helper on a size mismatch, so the loop never indexes past either
    // vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " #" << i;
        EXPECT_EQ(got[i].sound_id, want[i].sound) << what << " #" << i;
        // For SET_POSITION the two values are the centre's x and y. For SET_VOLUME the first value
        // is the volume and the second is 0.
        EXPECT_FLOAT_EQ(got[i].value[0], want[i].x) << what << " #" << i;
        EXPECT_FLOAT_EQ(got[i].value[1], want[i].y) << what << " #" << i;
        EXPECT_EQ(got[i].value[2], 0.0f) << what << " #" << i;
    }
}

// Divisions deployed with their own sounds, some agents walking, some fighting, the rest idle.
class DivisionSoundsTest : public ::testing::Test {
protected:
    ecs::entity MakeDivision(i32 size, i32 moving, i32 fighting, glm::vec2 at)
    {
        // Builds a division of size agents with sounds from the bank, then deploys it along a
        // segment size units long running right from at.
        const ecs::entity d = Template(sounds, size).Build(world.reg, sounds.audio);
        Division& division = world.reg.get<Division>(d);
        division.Deploy(world.reg, Segment(at, at + glm::vec2(static_cast<float>(size), 0.0f)));
        // Deployment sends every agent to its slot: they all walk until told otherwise.
        for (i32 i = moving; i < size; ++i) {
            auto& mind = world.reg.get<component::AgentAI>(division.GetAgents()[static_cast<std::size_t>(i)]);
            mind.m_tasks.resize(1);
            if (i < moving + fighting)
                mind.m_tasks.push_back(std::make_unique<AITask::MeleeCombat>(0, ecs::null, glm::vec2(0.0f)));
        }
        // The counters are recomputed, and the expectations below confirm the task edits gave the
        // intended walking and fighting counts.
        division.UpdateStats(world.reg);
        EXPECT_EQ(division.GetMovingCount(), moving);
        EXPECT_EQ(division.GetInCombatCount(), fighting);
        return d;
    }

    ::DivisionSounds Sounds(ecs::entity d) const { return world.reg.get<::DivisionSounds>(d); }
    glm::vec2 Centre(ecs::entity d) const { return world.reg.get<Division>(d).GetCenterOfMass(); }

    SoundBank sounds;
    SimTestWorld world;
    systems::DivisionSounds system;
};

TEST(DivisionSoundVolume, FullFromFiftyAgents)
{
    // Volume is agents / 50, capped at 1: 25 gives 0.5, 49 gives 0.98, and 80 stays at 1.
    const std::vector<std::pair<i32, float>> cases = {{0, 0.0f}, {1, 0.02f}, {25, 0.5f}, {49, 0.98f}, {50, 1.0f}, {80, 1.0f}};
    for (const auto& [agents, volume] : cases) EXPECT_FLOAT_EQ(systems::DivisionSoundVolume(agents), volume) << agents;
}

// Two sources per division, out of those free, keeping a few spare.
TEST(DivisionsWithSounds, TwoSourcesEachKeepingSpares)
{
    const u64 spare = systems::SPARE_SOUND_SOURCES;
    struct Case {
        u64 divisions, free_sources, voiced;
    };
    // Worked cases: 1200 divisions with 2109 free sources voice (2109 - spare) / 2. With spare + 3
    // free, one division gets its two sources and one source is left over. With spare + 1 or
    // fewer, no division is voiced.
    const Case cases[] = {
        {0, 2109, 0},
        {850, 2109, 850},                           // the stress test fits
        {1200, 2109, (2109 - spare) / 2},           // the first 1,046 get sounds
        {1200, spare + 3, 1},
        {5, spare + 1, 0},
        {5, spare, 0},
        {5, 0, 0},                                  // no mixing engine
        {~u64{0}, ~u64{0}, (~u64{0} - spare) / 2},  // no overflow
    };
    // The last case passes the largest u64 for both counts, so any wraparound in the arithmetic
    // would show.
    for (const Case& c : cases)
        EXPECT_EQ(systems::DivisionsWithSounds(c.divisions, c.free_sources), c.voiced) << c.divisions << " " << c.free_sources;
}

TEST_F(DivisionSoundsTest, EachLivingDivisionMovesBothLoopsAndSetsTheirVolumes)
{
    struct Case {
        const char* what;
        i32 size, moving, fighting;
        float march, combat;
    };
    // Volumes follow counts, not division size. In "some of each", 10 walkers give 10 / 50 = 0.2
    // and 30 fighters give 0.6, even in a division of 40.
    const std::vector<Case> cases = {
        {"a quarter hundred marching", 100, 25, 0, 0.5f, 0.0f},
        {"eighty marching", 100, 80, 0, 1.0f, 0.0f},
        {"fifty fighting", 60, 0, 50, 0.0f, 1.0f},
        {"some of each", 40, 10, 30, 0.2f, 0.6f},
        {"all standing", 8, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const ecs::entity d = MakeDivision(c.size, c.moving, c.fighting, {30.0f, 12.5f});
        const glm::vec2 m = Centre(d);
        const ::DivisionSounds s = Sounds(d);
        // Cleared so that only this case's step is compared.
        world.sound_cmds.clear();
        SimContext ctx = world.Context();
        system.step(ctx);
        // Each loop is positioned before its volume is set, the march loop before the combat loop.
        ExpectCommands(world.sound_cmds,
                       {{SoundCommand::SET_POSITION, s.m_march_sound, m.x, m.y},
                        {SoundCommand::SET_VOLUME, s.m_march_sound, c.march, 0.0f},
                        {SoundCommand::SET_POSITION, s.m_combat_sound, m.x, m.y},
                        {SoundCommand::SET_VOLUME, s.m_combat_sound, c.combat, 0.0f}},
                       c.what);
        // Without its sound component the previous division is skipped, so each case's step emits
        // only for its own division.
        world.reg.remove<::DivisionSounds>(d); // the next case's division alone
    }
}

TEST_F(DivisionSoundsTest, ADeadDivisionStopsBothLoopsOnceAndIsForgotten)
{
    const ecs::entity dying = MakeDivision(5, 5, 0, {0, 0});
    const ecs::entity living = MakeDivision(5, 0, 5, {50, 0});
    const ::DivisionSounds gone = Sounds(dying);
    armytest::Wipe(world.reg, dying);

    SimContext ctx = world.Context();
    system.step(ctx);
    std::vector<SoundCommand> stops;
    // Keeps only the dead division's commands, dropping the living one's.
    for (const SoundCommand& c : world.sound_cmds)
        if (c.sound_id == gone.m_march_sound || c.sound_id == gone.m_combat_sound) stops.push_back(c);
    ExpectCommands(stops, {{SoundCommand::STOP, gone.m_march_sound, 0, 0}, {SoundCommand::STOP, gone.m_combat_sound, 0, 0}},
                   "the tick that finds it dead");
    EXPECT_FALSE(world.reg.all_of<::DivisionSounds>(dying));
    // Two stops plus the living division's two positions and two volumes.
    EXPECT_EQ(world.sound_cmds.size(), 6u) << "and the living division's four";

    world.sound_cmds.clear();
    // The dead division, with its component gone, emits nothing more. The living division's 5
    // fighters give a combat volume of 5 / 50 = 0.1.
    system.step(ctx);
    const ::DivisionSounds kept = Sounds(living);
    ExpectCommands(world.sound_cmds,
                   {{SoundCommand::SET_POSITION, kept.m_march_sound, Centre(living).x, Centre(living).y},
                    {SoundCommand::SET_VOLUME, kept.m_march_sound, 0.0f, 0.0f},
                    {SoundCommand::SET_POSITION, kept.m_combat_sound, Centre(living).x, Centre(living).y},
                    {SoundCommand::SET_VOLUME, kept.m_combat_sound, 0.1f, 0.0f}},
                   "later ticks");
}

TEST_F(DivisionSoundsTest, DivisionsWithoutSoundsAreNotVisited)
{
    const ecs::entity silent = MakeDivision(3, 3, 0, {0, 0});
    // Without the component, the division gets no volumes while it lives and no stops after it is
    // wiped.
    world.reg.remove<::DivisionSounds>(silent);
    SimContext ctx = world.Context();
    system.step(ctx);
    armytest::Wipe(world.reg, silent);
    system.step(ctx);
    EXPECT_TRUE(world.sound_cmds.empty());
}

TEST_F(DivisionSoundsTest, EmittersOfTheLivingDivisionsWithSounds)
{
    EXPECT_EQ(systems::DivisionSoundEmitterBound(world.reg), 0u) << "no division has sounds: nothing to draw";

    const ecs::entity a = MakeDivision(4, 0, 0, {10, 10});
    const ecs::entity dead = MakeDivision(4, 0, 0, {40, 10});
    const ecs::entity silent = MakeDivision(4, 0, 0, {70, 10});
    const ecs::entity b = MakeDivision(4, 0, 0, {100, 10});
    armytest::Wipe(world.reg, dead);
    world.reg.remove<::DivisionSounds>(silent);
    // The bound counts every division still holding sounds, the dead one included, while the write
    // returns only the two living ones. The bound is therefore the buffer size to allocate.
    ASSERT_EQ(systems::DivisionSoundEmitterBound(world.reg), 3u);

    std::vector<CircleInstance> out(3);
    ASSERT_EQ(systems::WriteDivisionSoundEmitters(world.reg, out), 2u);
    std::vector<glm::vec2> centres;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(out[i].radius, 20.0f);
        EXPECT_EQ(out[i].param, 0.99f);
        EXPECT_EQ(out[i].color, 0xffff00ffu);
        EXPECT_EQ(out[i].center.z, 0.0f);
        centres.emplace_back(out[i].center.x, out[i].center.y);
    }
    // The emitters' order is not checked, only that both living centres appear.
    EXPECT_NE(std::find(centres.begin(), centres.end(), Centre(a)), centres.end());
    EXPECT_NE(std::find(centres.begin(), centres.end(), Centre(b)), centres.end());

    std::vector<CircleInstance> one(1);
    // With room for one, the write stops at one even though two divisions qualify.
    EXPECT_EQ(systems::WriteDivisionSoundEmitters(world.reg, one), 1u) << "never more than the room given";
}

// The emitter ring on screen: a camera whose world units are pixels.
class DivisionSoundsDrawTest : public GLContextTest {};

TEST_F(DivisionSoundsDrawTest, DrawsARingAroundEachLivingDivision)
{
    SoundBank sounds;
    SimTestWorld world;
    auto place = [&](glm::vec2 centre) {
        const ecs::entity d = Template(sounds, 1).Build(world.reg, sounds.audio);
        world.reg.get<Division>(d).Deploy(world.reg, Segment(centre - glm::vec2(0.5f), centre + glm::vec2(0.5f, -0.5f)));
        return d;
    };
    place({128, 128});
    armytest::Wipe(world.reg, place({60, 200}));

    CircleRenderer renderer("shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl");
    // A camera at the origin spanning WIDTH by HEIGHT maps one world unit to one pixel.
    const Camera camera(glm::vec3(0.0f), static_cast<float>(WIDTH), static_cast<float>(HEIGHT));
    systems::DivisionSounds system;
    system.Draw(world.Context(), renderer, camera);

    // Pixels 19 to the right of the centre and 20 below it take the emitter colour, matching
    // radius 20. The centre and the dead division's ring position keep the background colour.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128 + 19, 128), 0xffff00ffu));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 128 - 20), 0xffff00ffu));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 128), 0xff000000u)) << "a ring, not a disc";
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(60 + 19, 200), 0xff000000u)) << "no ring for the dead";
}

} // namespace
