// The battle world built the way the battle screen builds it: the shipped module loaded through the
// game's own loader (its images need a GL context), two armies of the module's divisions, the forest
// map, Init, deployment ticks, then the battle to its end.
//
// Sections: fixture · set-up (zones, teams, sounds) · deployment · the battle · drawing it
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/DeploymentZones.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "support/GLContext.h"

namespace {

namespace fs = std::filesystem;

// The shipped module is read from the source tree, at the path the build passes in as
// QM_SOURCE_DIR.
const fs::path kVanilla = fs::path(QM_SOURCE_DIR) / "Modules" / "Vanilla";
// Team 0's divisions, in the order AddDivision receives them; the set-up test expects
// GetTeamDivisions to hand them back last first.
const std::vector<std::string> kHumans = {"Divisions/human_spearman.json", "Divisions/human_archers.json",
                                          "Divisions/knight.json"};
// Team 1's divisions; MakeArmy always puts this army under the AI in InitBattle.
const std::vector<std::string> kOrcs = {"Divisions/orc_soldier.json", "Divisions/orc_archer.json",
                                        "Divisions/goblin.json"};

// --- Fixture --------------------------------------------------------------------------------------

class VanillaBattle : public GLContextTest {
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        // When the base set-up skips the test (no GL context) or failed fatally, nothing is loaded
        // and server stays null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure()) return;
        // The load's log lines are held back and printed only if the load fails.
        LogCapture quiet;
        audio.Init(); // without a device the service still loads and copies every sound
        // std::nullopt means the load succeeded; anything else fails set-up with the captured log
        // attached.
        ASSERT_EQ(module->Load(kVanilla, audio), std::nullopt) << quiet.Text();
        server = std::make_unique<FieldSimServer>(*module);
    }
    void TearDown() override
    {
        // Sounds go back to the audio service while the server and module still exist and before
        // the service shuts down.
        if (server) server->ReleaseSounds(audio);
        server.reset();
        module.reset();
        audio.Shutdown();
        GLContextTest::TearDown();
    }

    // One division of each key, in list order; ai chooses whether the army AI commands it.
    static ArmyBuilder MakeArmy(const std::vector<std::string>& divisions, bool ai)
    {
        ArmyBuilder army;
        for (const std::string& key : divisions) army.AddDivision(key, 1);
        army.SetAI(ai);
        return army;
    }

    // What the battle screen does: Init with the menu's armies and the forest, then deployment.
    void InitBattle(bool player_ai = true)
    {
        // at() throws if the module has no forest map, so the test fails instead of reading a
        // missing entry.
        const MapProceduralBuilder& forest = module->GetProceduralMaps().at("Maps/Procedural/Forest.json");
        server->Init({MakeArmy(kHumans, player_ai), MakeArmy(kOrcs, true)}, forest, audio);
        // Deployment holds off every order; with fast forward each Step ticks at once instead of
        // waiting for the clock.
        server->SetFlags(SIM_DEPLOYMENT | SIM_FAST_FORWARD);
    }

    const ecs::registry& Reg() const { return server->GetRegistry(); }

    // Agents are the entities with both Team and Health; with living set, dead ones are left out.
    std::vector<ecs::entity> Agents(i32 team, bool living) const
    {
        std::vector<ecs::entity> agents;
        for (ecs::entity e : Reg().view<component::Team, component::Health>())
            if (Reg().get<component::Team>(e).team == team && (!living || !Reg().get<component::Health>(e).IsDead()))
                agents.push_back(e);
        return agents;
    }

    // Drops the height, so positions compare with the 2D zones and fronts.
    glm::vec2 PositionOf(ecs::entity e) const
    {
        const auto& p = Reg().get<component::position>(e);
        return {p.x, p.y};
    }

    // Covers every positioned entity, the dead who have sunk included, and all three coordinates.
    bool AllPositionsFinite() const
    {
        for (ecs::entity e : Reg().view<component::position>()) {
            const auto& p = Reg().get<component::position>(e);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        return true;
    }

    Audio audio;
    // Made with the fixture, so SetUp only has to load it; TearDown destroys the server before the
    // module it was built from.
    std::unique_ptr<Module> module = std::make_unique<Module>();
    std::unique_ptr<FieldSimServer> server;
};

// --- Set-up ---------------------------------------------------------------------------------------

TEST_F(VanillaBattle, InitDeploysArmyIAsTeamIInsideZoneIWithItsFrontCentred)
{
    InitBattle();
    const std::vector<Rect> zones = server->GetDeploymentZones();
    ASSERT_EQ(zones.size(), 2u);
    // The forest map is 1000 wide; two armies split it at y = 500 into bands inset by four, from 4
    // to 496 and from 504 to 996.
    EXPECT_EQ(zones[0].Corners(), (Rect{4, 4, 996, 496}.Corners()));
    EXPECT_EQ(zones[1].Corners(), (Rect{4, 504, 996, 996}.Corners()));
    EXPECT_EQ(server->GetNavGrid().GetWidth(), 1000u);

    for (ecs::entity e : Reg().view<Army>()) {
        const Army& army = Reg().get<Army>(e);
        // The team number indexes the zone list; at() throws for a team with no zone.
        const Rect& zone = zones.at(static_cast<std::size_t>(army.GetTeam()));
        SCOPED_TRACE(::testing::Message() << "team " << army.GetTeam());
        // The midpoint of the front lands on the zone's centre, (500, 250) for team 0.
        EXPECT_NEAR(army.GetFront().Midpoint().x, (zone.x0 + zone.x1) * 0.5f, 1e-3f);
        EXPECT_NEAR(army.GetFront().Midpoint().y, (zone.y0 + zone.y1) * 0.5f, 1e-3f);

        // Its divisions, the last created first, each knowing the record it came from.
        const std::vector<std::string>& keys = army.GetTeam() == 0 ? kHumans : kOrcs;
        const std::vector<ecs::entity> divisions = server->GetTeamDivisions(army.GetTeam());
        ASSERT_EQ(divisions.size(), keys.size());
        // divisions[i] belongs to keys[n - 1 - i]; for team 0 the first entry is knight.json.
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(server->GetDivisionBuilderID(divisions[i]), keys[keys.size() - 1 - i]);

        const std::vector<ecs::entity> agents = Agents(army.GetTeam(), true);
        EXPECT_GT(agents.size(), 100u);
        // ASSERT stops at the first agent outside its zone and names it.
        for (ecs::entity a : agents) ASSERT_TRUE(zone.Contains(PositionOf(a))) << "agent " << ecs::to_integral(a);
    }
    // Only teams 0 and 1 exist, so team 2 has no divisions.
    EXPECT_TRUE(server->GetTeamDivisions(2).empty());
}

TEST_F(VanillaBattle, InitStartsBothLoopsOfEveryDivisionAtItsCentreAndReleasesThemOnce)
{
    // The count before Init, so the copies Init makes can be counted.
    const u64 sounds_loaded = audio.GetSoundCount();
    InitBattle();
    const std::vector<SoundCommand> cmds = server->GetSoundCommands();
    std::vector<SoundCommand> expected;
    // Per division, in view order: play the march loop, place it at the centre, then the same for
    // the combat loop.
    for (ecs::entity e : Reg().view<Division, DivisionSounds>()) {
        const glm::vec2 c = Reg().get<Division>(e).GetCenterOfMass();
        const DivisionSounds& s = Reg().get<DivisionSounds>(e);
        expected.push_back({SoundCommand::PLAY, s.m_march_sound, {0, 0, 0}});
        expected.push_back({SoundCommand::SET_POSITION, s.m_march_sound, {c.x, c.y, 0}});
        expected.push_back({SoundCommand::PLAY, s.m_combat_sound, {0, 0, 0}});
        expected.push_back({SoundCommand::SET_POSITION, s.m_combat_sound, {c.x, c.y, 0}});
    }
    // Six divisions times four commands.
    ASSERT_EQ(expected.size(), 6u * 4u) << "every division has its own pair of loops";
    ASSERT_EQ(cmds.size(), expected.size());
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cmds[i].kind, expected[i].kind);
        EXPECT_EQ(cmds[i].sound_id, expected[i].sound_id);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(cmds[i].value[k], expected[i].value[k]);
    }
    // Each of the six divisions copies its two loops: twelve more sounds.
    EXPECT_EQ(audio.GetSoundCount(), sounds_loaded + 12u);

    audio.ProcessSoundCommands(cmds);
    server->ClearSoundCommands();
    EXPECT_TRUE(server->GetSoundCommands().empty());

    server->ReleaseSounds(audio);
    EXPECT_EQ(audio.GetSoundCount(), sounds_loaded);
    // After the first release the ids are free again, so the next copy may get one of them.
    server->ReleaseSounds(audio); // a second release must not free ids handed out again since
    const std::optional<u32> reused = audio.CopySound(module->GetSounds().begin()->second);
    ASSERT_TRUE(reused.has_value());
    // The third release must leave that new copy alone, so the count stays one above the start.
    server->ReleaseSounds(audio);
    EXPECT_EQ(audio.GetSoundCount(), sounds_loaded + 1u);
    // Freed by hand, so the count is back where it began before TearDown.
    audio.FreeSound(*reused);
}

TEST_F(VanillaBattle, InstantReformMovesEveryDivisionOrNone)
{
    InitBattle();
    const std::vector<ecs::entity> divisions = server->GetTeamDivisions(0);
    // The first two of team 0's divisions in GetTeamDivisions order.
    const ecs::entity first = divisions[0], second = divisions[1];
    const ecs::entity agent = Reg().get<Division>(first).GetAgents().front();
    const glm::vec2 before = PositionOf(agent);

    // The second front lies outside team 0's zone: nothing moves.
    const Segment inside({100, 200}, {160, 200});
    // Runs from x = -60 to 0, left of the zone's edge at x = 4.
    const Segment outside({-60, 200}, {0, 200});
    // One bad front rejects the whole request: the first division, though its front is valid,
    // stays put too.
    EXPECT_FALSE(server->InstantReform({{first, inside}, {second, outside}}));
    EXPECT_EQ(PositionOf(agent), before);
    // Team 1's zone is not team 0's.
    EXPECT_FALSE(server->InstantReform({{first, Segment({100, 700}, {160, 700})}}));

    EXPECT_TRUE(server->InstantReform({{first, inside}, {second, Segment({300, 300}, {340, 300})}}));
    EXPECT_NE(PositionOf(agent), before);
    // Within ten units of the front's midpoint, (130, 200).
    EXPECT_NEAR(glm::distance(Reg().get<Division>(first).GetCenterOfMass(), inside.Midpoint()), 0.0f, 10.0f);
    // (320, 300) is the midpoint of the second front.
    EXPECT_NEAR(glm::distance(Reg().get<Division>(second).GetCenterOfMass(), glm::vec2(320, 300)), 0.0f, 10.0f);
}

// --- Deployment -----------------------------------------------------------------------------------

TEST_F(VanillaBattle, DeploymentTicksGiveNoOrdersAndNobodyLeavesTheirPlace)
{
    InitBattle();
    // Every living agent's start, for both teams.
    std::vector<std::pair<ecs::entity, glm::vec2>> places;
    for (i32 team : {0, 1})
        for (ecs::entity a : Agents(team, true)) places.emplace_back(a, PositionOf(a));
    LogCapture log;
    for (int i = 0; i < 90; ++i) {
        server->Step();
        // ASSERT stops at the first tick whose queue holds an order and names that tick.
        ASSERT_TRUE(server->GetCommandQueue().empty()) << "no division or army AI runs in deployment, tick " << i;
    }
    // Fast forward makes each of the 90 calls a tick.
    EXPECT_EQ(server->GetTick(), 90u);
    // Drift of less than half a unit counts as standing still.
    for (const auto& [agent, place] : places) ASSERT_LT(glm::distance(PositionOf(agent), place), 0.5f);
    // Not a single log line in the whole deployment.
    EXPECT_EQ(log.Text(), "");
}

// --- The battle -----------------------------------------------------------------------------------

TEST_F(VanillaBattle, TwoArmiesFightUntilOneIsDeadWithoutAnErrorLine)
{
    // Capturing starts before Init, so lines Init writes are checked too.
    LogCapture log;
    InitBattle();
    // Thirty deployment ticks, then the battle starts.
    for (int i = 0; i < 30; ++i) server->Step();
    server->ClearFlags(SIM_DEPLOYMENT);

#if defined(__SANITIZE_THREAD__)
    // The march's first ticks (the armies meet after some 7,000 ticks, minutes under ThreadSanitizer,
    // and a thousand took two): the other battles of that stage run the fights' worker code.
    constexpr u64 LIMIT = 300;
    constexpr bool TO_THE_END = false;
#else
    // At one tick per 33.333 ms, 60,000 ticks are about 2,000 seconds.
    constexpr u64 LIMIT = 60000; // half an hour of battle; they usually end within 8 to 13 minutes
    constexpr bool TO_THE_END = true;
#endif
    // Stops at the limit or as soon as one team has no living agent.
    while (server->GetTick() < LIMIT && !Agents(0, true).empty() && !Agents(1, true).empty()) {
        server->Step();
        if (server->GetTick() % 1000 == 0) {
            // Checked every 1,000 ticks; ASSERT stops at the first bad check and names its tick.
            ASSERT_TRUE(AllPositionsFinite()) << "tick " << server->GetTick();
        }
    }
    if (TO_THE_END) {
        EXPECT_LT(server->GetTick(), LIMIT) << "the battle never ended";
        EXPECT_TRUE(Agents(0, true).empty() || Agents(1, true).empty());
    }
    EXPECT_TRUE(AllPositionsFinite());

    const std::string text = log.Text();
    // The message shows at most the first 4,000 characters of the log.
    EXPECT_EQ(text.find(" ERROR: "), std::string::npos) << text.substr(0, 4000);
    EXPECT_EQ(text.find(" WARN: "), std::string::npos) << text.substr(0, 4000);

    // Everyone who died more than 30 ticks ago has sunk out of the way; no one alive has.
    for (ecs::entity e : Reg().view<component::Health, component::position>()) {
        const component::Health& h = Reg().get<component::Health>(e);
        const float z = Reg().get<component::position>(e).z;
        if (!h.IsDead()) {
            ASSERT_NE(z, -2000.0f);
        } else if (h.GetDeathTick() + 30 < server->GetTick()) {
            ASSERT_EQ(z, -2000.0f);
        }
    }
    // The stats carry the number of the last tick that ran, one below the counter.
    EXPECT_EQ(server->GetStats().tick, server->GetTick() - 1);
}

// --- Drawing it -----------------------------------------------------------------------------------

TEST_F(VanillaBattle, EveryDebugLayerDrawsWithoutAnErrorLine)
{
    InitBattle();
    for (int i = 0; i < 5; ++i) server->Step();
    server->ClearFlags(SIM_DEPLOYMENT);
    // Five battle ticks first, so the forces and trees have content; deployment is then set again
    // along with every debug layer.
    for (int i = 0; i < 5; ++i) server->Step();
    server->SetFlags(SIM_DEPLOYMENT | DRAW_HITBOX | DRAW_FORCES | DRAW_GRID | DRAW_KDTREE_AGENTS |
                     DRAW_KDTREE_DIVISIONS | DRAW_ARMY | DRAW_DIVISION_SOUNDS);

    // The window over team 0's front.
    const glm::vec2 mid = Reg().get<Army>(*Reg().view<Army>().begin()).GetFront().Midpoint();
    // Placing the camera 16 units left of and above the midpoint centres the 32 by 32 unit view on
    // it.
    Camera camera({mid.x - 16.0f, mid.y - 16.0f, 0.0f}, float(WIDTH), float(HEIGHT));
    camera.SetViewSize({32.0f, 32.0f});
    LogCapture log;
    // Drains errors left by earlier GL work, so only Render's own errors count.
    while (glGetError() != GL_NO_ERROR) {}
    server->Render(camera);
    // A second frame catches errors that only show when buffers are reused.
    server->Render(camera); // the second frame reuses every buffer
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.Text().find(" ERROR: "), std::string::npos) << log.Text();
    EXPECT_GT(server->GetStats().render, 0.0f);

    const std::vector<u32> pixels = ReadAll();
    // Opaque black, the clear colour, is counted as background; under a tenth of the window may
    // show it.
    const auto background = std::count(pixels.begin(), pixels.end(), 0xFF000000u);
    EXPECT_LT(background, static_cast<long>(pixels.size() / 10)) << "the map covers the window";
}

// From a middle distance the ground is drawn before the soldiers and without a depth test: every pixel
// a soldier covers with the map off shows that soldier with the map on, and the rest shows the ground.
TEST_F(VanillaBattle, SoldiersShowOverTheGroundFromAMiddleDistance)
{
    InitBattle();
    for (int i = 0; i < 5; ++i) server->Step();
    const glm::vec2 mid = Reg().get<Army>(*Reg().view<Army>().begin()).GetFront().Midpoint();
    // Turns off the three layers and then turns on only the requested ones, on a cleared opaque
    // black frame.
    auto picture = [&](float pixels_per_tile, u64 layers) {
        Camera camera({0.0f, 0.0f, 0.0f}, float(WIDTH), float(HEIGHT));
        // The view size is the window divided by pixels per tile, so at 3 px per tile the view
        // spans a third of the window's pixel count in tiles.
        camera.SetViewSize(glm::vec2(float(WIDTH), float(HEIGHT)) / pixels_per_tile);
        camera.CenterOn(mid);
        server->ClearFlags(DRAW_SPRITES | DRAW_PROJECTILES | DRAW_MAP);
        server->SetFlags(layers);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        server->Render(camera);
        return ReadAll();
    };
    for (const float pixels_per_tile : {3.0f, 6.0f, 12.0f}) {
        SCOPED_TRACE(::testing::Message() << pixels_per_tile << " px per tile");
        const std::vector<u32> soldiers = picture(pixels_per_tile, DRAW_SPRITES);
        const std::vector<u32> both = picture(pixels_per_tile, DRAW_SPRITES | DRAW_MAP);
        long covered = 0, hidden = 0, bare = 0;
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            // A black pixel in the soldiers-only picture is ground; with the map on it must no
            // longer be black.
            if (soldiers[i] == 0xFF000000u) {
                bare += both[i] == 0xFF000000u ? 1 : 0;
                continue;
            }
            ++covered;
            // A soldier pixel that changes once the map is drawn counts as hidden under the
            // ground.
            hidden += both[i] != soldiers[i] ? 1 : 0;
        }
        EXPECT_GT(covered, 100) << "soldiers in view";
        EXPECT_EQ(hidden, 0) << "of " << covered << " soldier pixels";
        EXPECT_EQ(bare, 0) << "the ground covers the rest";
    }
}

} // namespace
