// Loading a module directory: a small fixture module that loads completely, and a table of changes to
// it, each failing the load with its exact text while the working directory stays where it was.
//
// Sections: test set-up | the valid module | one change, one text | the load's log | texture ids and
// the information view
#include "Module/Module.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <glm/glm.hpp>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/ModuleFixture.h"
#include "Renderer/Texture.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "support/FifoGuard.h"
#include "support/ImageHeaders.h"
#include "support/GLContext.h"
#include "support/Occurrences.h"

namespace fs = std::filesystem;
using nlohmann::json;
using mtest::ModuleFiles;

namespace {

// ---------------------------------------------------------------- test set-up

class ModuleTest : public GLContextTest {
protected:
    // Returns early when the GL context test is skipped or has already failed, leaving audio
    // uninitialised; LogCapture keeps the audio start-up lines out of the output.
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogCapture quiet;
        m_audio.Init();  // without a device the service still loads sounds and hands out ids
    }
    void TearDown() override {
        m_module.reset();  // its textures go while the context lives
        // Audio shuts down only after the module that holds its sound ids is gone.
        m_audio.Shutdown();
        GLContextTest::TearDown();
    }

    // Writes `files` into a fresh directory and loads it into a new module; the log is kept in m_log.
    std::optional<std::string> LoadFiles(const ModuleFiles& files) {
        // Every call writes into a new scratch directory, so files from an earlier case in the
        // same test never reach the next load.
        WriteFiles(files);
        return LoadWritten();
    }
    void WriteFiles(const ModuleFiles& files) {
        // The previous module's sounds are freed before the module is destroyed, because the
        // module itself does not free them; repeated loads in one test would otherwise leave
        // streams open.
        if (m_module) mtest::ReleaseSounds(*m_module, m_audio);
        m_module.reset();
        // Replacing the pointer destroys the previous scratch directory together with everything
        // in it.
        m_dir = std::make_unique<mtest::ScratchModuleDir>();
        files.Write(m_dir->Path());
    }
    std::optional<std::string> LoadWritten() {
        // A new Module for every load, so no records carry over from an earlier case.
        m_module = std::make_unique<Module>();
        // The capture covers the load alone; its text is copied into m_log before the capture
        // ends, so failing expectations can print it.
        LogCapture log;
        // Load returns nullopt on success and the error text otherwise.
        std::optional<std::string> error = m_module->Load(m_dir->Path(), m_audio);
        m_log = log.Text();
        return error;
    }

    Audio m_audio;
    // Held by unique_ptr so each load can replace both the directory and the module;
    // ScratchModuleDir cannot be copied.
    std::unique_ptr<mtest::ScratchModuleDir> m_dir;
    std::unique_ptr<Module> m_module;
    // The log of the most recent load, printed after failing assertions.
    std::string m_log;
};

// ---------------------------------------------------------------- the valid module

TEST_F(ModuleTest, FixtureLoadsEveryRecordUnderItsKey) {
    // The load changes the current directory while it runs, so the test records where it started
    // and checks it is back afterwards.
    const fs::path cwd = fs::current_path();
    // Printing m_log shows how far the load got when it fails.
    ASSERT_EQ(LoadFiles(mtest::ValidModule()), std::nullopt) << m_log;
    EXPECT_EQ(fs::current_path(), cwd);
    const Module& m = *m_module;

    EXPECT_EQ(m.GetInfo().module_name, "Fixture");
    EXPECT_EQ(m.GetInfo().module_version, "0.3.1");
    EXPECT_EQ(m.GetInfo().game_target_version, "0.1.0");

    // Sprite sheets: the nested one keyed with its sub-directory; thumbnails as written.
    const SpriteSheetDB& sheets = m.GetSpriteSheets();
    // Keys are document paths relative to the module, so the nested sheet keeps its units/
    // component in its key.
    ASSERT_EQ(sheets.Size(), 2u);
    const auto soldier = sheets.FindIndex("SpriteSheets/soldier.json");
    const auto archer = sheets.FindIndex("SpriteSheets/units/archer.json");
    ASSERT_TRUE(soldier && archer);
    EXPECT_EQ(sheets.GetSheet(*soldier)->GetColumnCount(), 4);
    // The soldier image is 16 x 16 pixels in a 4 x 4 grid, which makes 16 frames. DIE facing UP
    // starts at frame 12, leaving 16 - 12 = 4 frames; the mutation table depends on this when it
    // expects length 5 to fail.
    EXPECT_EQ(sheets.GetAnimationRange(*soldier, Animation::DIE, Direction::UP).start, 12);
    ASSERT_TRUE(sheets.GetThumbnail(*soldier).has_value());
    // The soldier sheet's thumbnail spans 2 frames; the archer sheet gives none, so its optional
    // is empty.
    EXPECT_EQ(sheets.GetThumbnail(*soldier)->len, 2);
    EXPECT_FALSE(sheets.GetThumbnail(*archer).has_value());

    // Weapons, read as written.
    ASSERT_EQ(m.GetMeleeWeapons().count("Items/MeleeWeapons/sword.json"), 1u);
    // at() comes after the count check, so a missing key fails the assertion instead of throwing.
    const component::MeleeWeapon& sword = m.GetMeleeWeapons().at("Items/MeleeWeapons/sword.json");
    EXPECT_EQ(sword.m_speed, 8);
    EXPECT_EQ(sword.m_cooldown, 12);
    EXPECT_FLOAT_EQ(sword.m_range, 1.1f);
    EXPECT_FLOAT_EQ(sword.m_damage, 12.5f);

    // Projectiles and ranged weapons: the weapon holds the projectile's index.
    const ProjectileTable& projectiles = m.GetProjectiles();
    // The projectile table hands out indices; the only projectile gets 0, the value the bow later
    // stores as m_projectile.
    ASSERT_EQ(projectiles.FindID("Items/Projectiles/arrow.json"), 0u);
    const ProjectileRecord arrow = projectiles.Get(0);
    EXPECT_EQ(arrow.name, "Arrow");
    // The projectile keeps the same id that GetTextureID returns for its image path as written. It
    // must not be 0, because 0 is what GetTextureID returns for a name it does not know.
    EXPECT_EQ(arrow.texture, m.GetTextureID(mtest::ARROW_IMAGE));
    EXPECT_NE(arrow.texture, 0u);
    EXPECT_EQ(arrow.scale, glm::vec2(1.0f, 0.5f));
    EXPECT_FLOAT_EQ(arrow.weight, 0.75f);
    EXPECT_FALSE(arrow.pierce);
    EXPECT_TRUE(arrow.draw_landed);
    ASSERT_EQ(m.GetRangedWeapons().count("Items/RangedWeapons/bow.json"), 1u);
    const component::RangedWeapon& bow = m.GetRangedWeapons().at("Items/RangedWeapons/bow.json");
    EXPECT_EQ(bow.m_speed, 16);
    EXPECT_EQ(bow.m_cooldown, 48);
    EXPECT_FLOAT_EQ(bow.m_range, 40.0f);
    EXPECT_FLOAT_EQ(bow.m_accuracy, 2.0f);
    EXPECT_FLOAT_EQ(bow.m_projectile_speed, 24.0f);
    EXPECT_EQ(bow.m_ammo, 40);
    EXPECT_EQ(bow.m_projectile, 0u);

    // Agents: every part from the document, the weapons copied, the sheet resolved to its index.
    ASSERT_EQ(m.GetAgents().size(), 2u);
    // One agent lies at the top of Agents and the other in Agents/humans; both are keyed by their
    // full module-relative paths.
    const AgentBuilder& foot = m.GetAgents().at("Agents/soldier.json");
    EXPECT_TRUE(foot.m_has_position && foot.m_has_physics && foot.m_has_collider && foot.m_has_health &&
                foot.m_has_movement && foot.m_has_melee_weapon && foot.m_has_sprite && foot.m_has_ai);
    // Team is the one component the soldier document leaves out.
    EXPECT_FALSE(foot.m_has_team);
    EXPECT_EQ(foot.m_position, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(foot.m_mass, 1.5f);
    EXPECT_EQ(foot.m_velocity, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(foot.m_collider_radius, 0.3f);
    EXPECT_FALSE(foot.m_collider_static);
    EXPECT_EQ(foot.m_hp, 100);
    EXPECT_FLOAT_EQ(foot.m_max_speed, 1.6f);
    EXPECT_FLOAT_EQ(foot.m_slowing_distance, 1.0f);
    // The agent's melee weapon is compared field by field with the module's sword record.
    EXPECT_EQ(foot.m_melee_weapon.m_speed, sword.m_speed);
    EXPECT_EQ(foot.m_melee_weapon.m_cooldown, sword.m_cooldown);
    EXPECT_FLOAT_EQ(foot.m_melee_weapon.m_damage, sword.m_damage);
    // The sheet name in the agent's document resolves to both the index and the sheet object of
    // one entry in the sheet table.
    EXPECT_EQ(foot.m_sprite_sheet_index, *soldier);
    EXPECT_EQ(foot.m_sprite_sheet, sheets.GetSheet(*soldier));
    EXPECT_EQ(foot.m_sprite_frames.start, 0);
    EXPECT_EQ(foot.m_sprite_frames.length, 4);
    EXPECT_EQ(foot.m_animation_speed, 4);
    EXPECT_FLOAT_EQ(foot.m_sprite_scale, 2.0f);
    EXPECT_EQ(foot.m_sprite_offset, glm::vec2(0.25f, -0.75f));
    EXPECT_FALSE(foot.m_ranged_ai);
    EXPECT_FALSE(foot.m_has_ranged_weapon);
    const AgentBuilder& shooter = m.GetAgents().at("Agents/humans/archer.json");
    EXPECT_TRUE(shooter.m_has_ranged_weapon && shooter.m_ranged_ai);
    EXPECT_EQ(shooter.m_ranged_weapon.m_ammo, bow.m_ammo);
    EXPECT_EQ(shooter.m_ranged_weapon.m_projectile, bow.m_projectile);
    // The archer agent's reach comes from its bow, 40, the same value the archer division's
    // machine uses further down.
    EXPECT_FLOAT_EQ(shooter.GetRangedWeaponRange(), 40.0f);
    EXPECT_EQ(shooter.m_sprite_sheet_index, *archer);

    // The map: settings as written, the four tilesets one cached sheet with its grid.
    ASSERT_EQ(m.GetProceduralMaps().count("Maps/Procedural/Forest.json"), 1u);
    // Every map setting is checked against the value written in the fixture's Forest document.
    const MapProceduralBuilder& forest = m.GetProceduralMaps().at("Maps/Procedural/Forest.json");
    EXPECT_EQ(forest.GetOrigin(), glm::vec2(2.0f, -3.0f));
    EXPECT_EQ(forest.GetSize().width, 64);
    EXPECT_EQ(forest.GetSize().height, 48);
    EXPECT_EQ(forest.GetDecorationTileCnt(), 10);
    EXPECT_EQ(forest.GetDecorationObjectCnt(), 5);
    EXPECT_EQ(forest.GetObstacleCnt(), 3);
    EXPECT_EQ(forest.GetSeed(), 7);
    EXPECT_EQ(forest.GetOctaves(), 4);
    EXPECT_FLOAT_EQ(forest.GetFrequency(), 0.04f);
    ASSERT_NE(forest.GetTilesSheet(), nullptr);
    EXPECT_EQ(forest.GetTilesSheet()->GetColumnCount(), 4);
    EXPECT_EQ(forest.GetTilesSheet()->GetRowCount(), 2);
    // Comparing pointers, not contents, shows that the three other tilesets share the tiles sheet
    // object.
    for (const auto* sheet : {&forest.GetTileDecorationsSheet(), &forest.GetObjectDecorationsSheet(),
                              &forest.GetObstaclesSheet()})
        EXPECT_EQ(*sheet, forest.GetTilesSheet());

    // Divisions, keyed like every record; the key is also the identifier their divisions carry. Each
    // holds its own copy of its agent, the module's sound ids, and the machine its type asks for: archers
    // keep the distance their soldier's bow reaches.
    ASSERT_EQ(m.GetDivisions().count("Divisions/soldiers.json"), 1u);
    ASSERT_EQ(m.GetDivisions().count("Divisions/archers.json"), 1u);
    const DivisionBuilder& soldiers = m.GetDivisions().at("Divisions/soldiers.json");
    // GetID returns the document key; built divisions carry it in their DivisionBuilderID
    // component.
    EXPECT_EQ(soldiers.GetID(), "Divisions/soldiers.json");
    EXPECT_EQ(soldiers.GetName(), "Soldiers");
    EXPECT_EQ(soldiers.GetType(), DivisionType::INFANTRY);
    EXPECT_EQ(soldiers.GetSize(), 12);
    EXPECT_FLOAT_EQ(soldiers.GetSeparation(), 1.5f);
    EXPECT_EQ(soldiers.GetMaxFiles(), 6);
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI>(soldiers.GetAI()));
    // Sound ids are looked up in the module's sound table by file path; march and combat must
    // differ, so a swap between them would be caught.
    EXPECT_EQ(soldiers.GetMarchSound(), m.GetSounds().at("Audio/march.wav"));
    EXPECT_EQ(soldiers.GetCombatSound(), m.GetSounds().at("Audio/combat.wav"));
    EXPECT_NE(soldiers.GetMarchSound(), soldiers.GetCombatSound());
    // The division's agent is compared with the module's agent by hit points and by sheet pointer.
    EXPECT_EQ(soldiers.GetAgentBuilder().m_hp, foot.m_hp);
    EXPECT_EQ(soldiers.GetAgentBuilder().m_sprite_sheet, foot.m_sprite_sheet);
    const DivisionBuilder& archers = m.GetDivisions().at("Divisions/archers.json");
    EXPECT_EQ(archers.GetID(), "Divisions/archers.json");
    EXPECT_EQ(archers.GetType(), DivisionType::ARCHERS);
    EXPECT_EQ(archers.GetSize(), 8);
    ASSERT_TRUE(std::holds_alternative<DivisionArcherAI>(archers.GetAI()));
    // 40 is the reach of the archer agent's bow.
    EXPECT_FLOAT_EQ(std::get<DivisionArcherAI>(archers.GetAI()).m_range, 40.0f);
    EXPECT_TRUE(archers.GetAgentBuilder().m_has_ranged_weapon);
    // What they build has its own copies of the two sounds.
    {
        // A registry local to this block; Build takes the audio service because each built
        // division gets its own sound ids.
        ecs::registry reg;
        // The sound count before building, so only the sounds the two builds add are counted.
        const u64 sounds_before = m_audio.GetSoundCount();
        const ecs::entity built_soldiers = soldiers.Build(reg, m_audio);
        const ecs::entity built_archers = archers.Build(reg, m_audio);
        EXPECT_EQ(reg.get<Division>(built_soldiers).GetAgents().size(), 12u);
        EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI>(reg.get<Division>(built_soldiers).GetAI()));
        const auto* archer_ai = std::get_if<DivisionArcherAI>(&reg.get<Division>(built_archers).GetAI());
        ASSERT_NE(archer_ai, nullptr);
        EXPECT_FLOAT_EQ(archer_ai->m_range, 40.0f) << "the bow's reach";
        EXPECT_EQ(reg.get<DivisionBuilderID>(built_archers).m_id, "Divisions/archers.json");
        ASSERT_TRUE(reg.all_of<DivisionSounds>(built_soldiers));
        // Two divisions with a march and a combat copy each: 2 x 2 = 4 new sounds.
        EXPECT_EQ(m_audio.GetSoundCount(), sounds_before + 4u);
        for (ecs::entity d : {built_soldiers, built_archers}) {
            // The four copies are freed here so the audio service holds only what the module
            // loaded.
            m_audio.FreeSound(reg.get<DivisionSounds>(d).m_march_sound);
            m_audio.FreeSound(reg.get<DivisionSounds>(d).m_combat_sound);
        }
    }

    // Sounds: music shared by playlists and event tracks, loaded once per file.
    EXPECT_EQ(m.GetSounds().size(), 2u);
    // Three tracks, because each file is loaded once even where a playlist and an event track name
    // it; battle.wav, for instance, is both in the battle playlist and the defeat_track.
    EXPECT_EQ(m.GetMusicTracks().size(), 3u);  // menu, battle, horn
    EXPECT_EQ(m.GetAmbienceTracks().size(), 1u);
    const ActivitySounds& menu = m.GetActivitySounds().at("main_menu");
    const ActivitySounds& battle = m.GetActivitySounds().at("field_battle");
    const u32 menu_track = m.GetMusicTracks().at("Audio/menu.wav");
    EXPECT_EQ(menu.music_playlist.m_tracks, std::vector<u32>{menu_track});
    // Playlist order follows the document: battle.wav first, then menu.wav.
    EXPECT_EQ(battle.music_playlist.m_tracks,
              (std::vector<u32>{m.GetMusicTracks().at("Audio/battle.wav"), menu_track}));
    EXPECT_EQ(battle.event_tracks.at("defeat_track"), m.GetMusicTracks().at("Audio/battle.wav"));
    // main_menu's horn event and field_battle's victory_track name the same file, so they hold one
    // id.
    EXPECT_EQ(menu.event_tracks.at("start_field_battle_horn"), battle.event_tracks.at("victory_track"));
    EXPECT_EQ(battle.ambience_sounds.at("default"), m.GetAmbienceTracks().at("Audio/wind.wav"));
    // main_menu gives no ambience, so its map is empty rather than missing.
    EXPECT_TRUE(menu.ambience_sounds.empty());
}

// The type text picks the division's type and machine; only "ARCHERS", exactly so, shoots, at the
// range of its agent's ranged weapon (the template's default one when the agent has none).
TEST_F(ModuleTest, DivisionTypeChoosesItsMachine) {
    struct Case {
        const char* type;
        const char* agent;
        i32 expected_type;
        std::optional<float> archer_range;  // nothing: an infantry machine
    };
    // The range an agent template reports when it has no ranged weapon; the soldier agent has
    // none, so an ARCHERS division built on it takes this value.
    const float default_range = AgentBuilder().GetRangedWeaponRange();
    // Matching is exact: lower case, a trailing space or an empty string all give UNKNOWN with the
    // infantry machine. INFANTRY on the archer agent shows that the agent does not pick the
    // machine.
    const Case cases[] = {
        {"INFANTRY", "Agents/humans/archer.json", DivisionType::INFANTRY, std::nullopt},
        {"CAVALRY", "Agents/soldier.json", DivisionType::CAVALRY, std::nullopt},
        {"ARCHERS", "Agents/humans/archer.json", DivisionType::ARCHERS, 40.0f},
        {"ARCHERS", "Agents/soldier.json", DivisionType::ARCHERS, default_range},
        {"archers", "Agents/humans/archer.json", DivisionType::UNKNOWN, std::nullopt},
        {"ARCHERS ", "Agents/humans/archer.json", DivisionType::UNKNOWN, std::nullopt},
        {"", "Agents/soldier.json", DivisionType::UNKNOWN, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type \"") + c.type + "\" with " + c.agent);
        ModuleFiles files = mtest::ValidModule();
        // Only the archers division changes; the soldiers division stays valid, so every case must
        // load.
        files.Patch("Divisions/archers.json", "/type", c.type);
        files.Patch("Divisions/archers.json", "/agent", c.agent);
        ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
        const DivisionBuilder& division = m_module->GetDivisions().at("Divisions/archers.json");
        EXPECT_EQ(division.GetType(), c.expected_type);
        const auto* archer = std::get_if<DivisionArcherAI>(&division.GetAI());
        // An archer machine exists exactly when the case expects a range.
        ASSERT_EQ(archer != nullptr, c.archer_range.has_value());
        if (archer) {
            EXPECT_FLOAT_EQ(archer->m_range, *c.archer_range);
        }
    }
}

TEST_F(ModuleTest, WalkSkipsWhatIsNotADocumentAndEntersDirectoriesNamedJson) {
    ModuleFiles files = mtest::ValidModule();
    // The three files above are skipped without being parsed, even though two hold broken JSON:
    // only names ending in lower-case .json after a non-empty stem count. old.json below is a
    // directory, so the walk enters it.
    files.files["Items/MeleeWeapons/axe.JSON"] = "not json at all";
    files.files["Items/MeleeWeapons/notes.txt"] = "{";
    files.files["Items/MeleeWeapons/.json"] = "{";  // a hidden file without an extension
    files.SetDoc("Items/MeleeWeapons/old.json/axe.json", {{"speed", 4}, {"cooldown", 4}, {"range", 1}, {"damage", 1}});
    // An empty sub-directory adds nothing and is no error.
    files.directories.insert("Items/MeleeWeapons/empty");
    ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
    std::vector<std::string> keys;
    for (const auto& [key, weapon] : m_module->GetMeleeWeapons()) keys.push_back(key);
    // The walk follows the file system's order, so the keys are sorted before they are compared.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Items/MeleeWeapons/old.json/axe.json", "Items/MeleeWeapons/sword.json"}));
}

// A missing module directory fails before anything is logged or the directory changes, unlike the
// table's failures, which log their work and then revert.
TEST_F(ModuleTest, MissingModuleDirectoryTouchesNothing) {
    const fs::path cwd = fs::current_path();
    Module module;
    LogCapture log;
    EXPECT_EQ(module.Load("Modules/NoSuchModule", m_audio), "Could not find module Modules/NoSuchModule");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(fs::current_path(), cwd);
}

// ---------------------------------------------------------------- one change, one text

struct Mutation {
    // One row of the failure table; the name appears in SCOPED_TRACE when an expectation fails.
    const char* name;
    // Applied to a fresh copy of the valid module before it is written to disk.
    std::function<void(ModuleFiles&)> change;
    std::optional<std::string> expected;  // the whole error text; nothing for a load that succeeds
    std::string logged = {};              // a line the load must also log, when the text cannot say all
};

// Module-relative paths of the fixture documents that the changes below edit, spelled as the keys
// of ModuleFiles.files.
const std::string SOLDIER_SHEET = "SpriteSheets/soldier.json";
const std::string ACTIVITY = "Audio/activity_sounds.json";
const std::string SWORD = "Items/MeleeWeapons/sword.json";
const std::string ARROW = "Items/Projectiles/arrow.json";
const std::string BOW = "Items/RangedWeapons/bow.json";
const std::string SOLDIER = "Agents/soldier.json";
const std::string ARCHER = "Agents/humans/archer.json";
const std::string FOREST = "Maps/Procedural/Forest.json";
const std::string SOLDIERS = "Divisions/soldiers.json";
const std::string ARCHERS = "Divisions/archers.json";

// Each helper captures its arguments by value and returns a change to run later, so the table can
// be built once while each case applies its change to a fresh copy.
std::function<void(ModuleFiles&)> Patch(std::string path, std::string pointer, json value) {
    return [=](ModuleFiles& f) { f.Patch(path, pointer, value); };
}
std::function<void(ModuleFiles&)> Erase(std::string path, std::string pointer) {
    return [=](ModuleFiles& f) { f.Erase(path, pointer); };
}
// Puts raw bytes at path in place of whatever was there; the bytes need not be JSON.
std::function<void(ModuleFiles&)> Text(std::string path, std::string bytes) {
    return [=](ModuleFiles& f) {
        f.Remove(path);  // also a whole directory of that name
        f.files[path] = bytes;
    };
}
std::function<void(ModuleFiles&)> Remove(std::string path) {
    return [=](ModuleFiles& f) { f.Remove(path); };
}
// An empty directory where the loader expects a file or a filled directory.
std::function<void(ModuleFiles&)> Directory(std::string path) {
    return [=](ModuleFiles& f) {
        f.Remove(path);
        f.directories.insert(path);
    };
}
// The target string is stored as written; a relative target resolves from the directory holding
// the link.
std::function<void(ModuleFiles&)> Link(std::string path, std::string target) {
    return [=](ModuleFiles& f) {
        f.Remove(path);
        f.links[path] = target;
    };
}
// Several changes in one.
std::function<void(ModuleFiles&)> All(std::vector<std::function<void(ModuleFiles&)>> changes) {
    // Changes run in the order listed, so a later one can patch a document an earlier one created.
    return [=](ModuleFiles& f) {
        for (const auto& change : changes) change(f);
    };
}

// Files that lie outside every module the tests write, for links that lead out of one: a document, an
// image and a directory of documents, all valid.
const fs::path& Outside() {
    // Static to this function: made and filled on first use, shared by every later LinkOut, and
    // removed when the program exits.
    static const mtest::ScratchModuleDir dir;
    // The lambda runs once. It fills the directory with valid copies of fixture files, so a load
    // that follows a link out can only fail because of the link, never because of the content.
    static const bool written = [] {
        const ModuleFiles valid = mtest::ValidModule();
        ModuleFiles outside;
        outside.files["sword.json"] = valid.files.at("Items/MeleeWeapons/sword.json");
        outside.files["Weapons/sword.json"] = valid.files.at("Items/MeleeWeapons/sword.json");
        outside.files["info.json"] = valid.files.at("module_info.json");
        outside.files["sounds.json"] = valid.files.at("Audio/sounds.json");
        outside.files["secret.png"] = valid.files.at(mtest::SOLDIER_SHEET_IMAGE);
        outside.Write(dir.Path());
        return true;
    }();
    (void)written;
    return dir.Path();
}
std::function<void(ModuleFiles&)> LinkOut(std::string path, std::string outside_name) {
    // The target is an absolute path into Outside(), so it leads out of the module from whatever
    // directory the link sits in.
    return [=](ModuleFiles& f) { Link(path, (Outside() / outside_name).string())(f); };
}

// Shared by the size 0 and size -1 cases; both fall below the minimum of 1.
const char* const NO_SOLDIERS =
    "Parsing Divisions/soldiers.json: /size: must be at least 1, a division of no soldiers is dead before its battle "
    "starts";

// Built from MAX_SLOT_ASSIGNMENT_SIZE, so the expected text follows that constant; the cap plus
// one and a million both get it.
const std::string TOO_LARGE_TO_REFORM =
    "Parsing Divisions/soldiers.json: /size: must be at most " + std::to_string(Division::MAX_SLOT_ASSIGNMENT_SIZE) +
    ": the places of more soldiers cannot be assigned within the 15 ticks an order waits";

// The parser's text for the one-byte document "{": input ends at column 2 while an object key is
// expected.
const char* const UNEXPECTED_END =
    "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - "
    "unexpected end of input; expected string literal";

// Each row changes the valid module once and gives the whole text the load must return; nullopt
// rows must load. Texts differ in form from stage to stage, some ending in a newline, and they are
// compared exactly. When a change breaks two things, the text shows which check runs first.
const std::vector<Mutation>& Mutations() {
    // Several limits can be traced through their numbers. Thumbnail padding must stay below half
    // of a 4 x 4 pixel cell: 16 / 4 = 4, so at most 1. 8192 x 8193 pixels exceeds 67108864 = 8192
    // x 8192. 64 x 48 = 3072 tiles allow 3072 obstacles. 4096 x 2048 = 8388608 tiles allow 2
    // octaves, since 2 x 8388608 is exactly 16777216.
    static const std::vector<Mutation> cases = {
        // module information
        {"info missing", Remove("module_info.json"), "Could not find module config file: module_info.json"},
        {"info is a directory", Directory("module_info.json"), "Could not find module config file: module_info.json"},
        {"info syntax", Text("module_info.json", "{"), std::string("Error parsing module_info.json: ") + UNEXPECTED_END},
        {"info key missing", Erase("module_info.json", "/module_version"),
         "Parsing module_info.json: missing required field: /module_version"},
        {"info key not a string", Patch("module_info.json", "/module_name", 3),
         "Parsing module_info.json: /module_name: expected a string"},
        {"info is an array", Text("module_info.json", "[\"Fixture\"]"),
         "Parsing module_info.json: missing required field: /module_name"},
        {"info a link out of the module", LinkOut("module_info.json", "info.json"),
         "symbolic link out of the module: module_info.json"},

        // sprite sheets
        {"sheets missing", Remove("SpriteSheets"), "SpriteSheets is not a directory\n"},
        {"sheets is a file", Text("SpriteSheets", "{}"), "SpriteSheets is not a directory\n"},
        {"sheet with a comment", Text(SOLDIER_SHEET, "{\"a\": 1 /* c */}"),
         "Error parsing SpriteSheets/soldier.json: [json.exception.parse_error.101] parse error at line 1, column 9: "
         "syntax error while parsing object - invalid literal; last read: '1 /'; expected '}'"},
        {"sheet without DIE", Erase(SOLDIER_SHEET, "/animations/DIE"),
         "Parsing SpriteSheets/soldier.json: missing required field: /animations/DIE"},
        {"sheet without one length", Erase(SOLDIER_SHEET, "/animations/WALK/UP/length"),
         "Parsing SpriteSheets/soldier.json: missing required field: /animations/WALK/UP/length"},
        {"thumbnail without len", Erase(SOLDIER_SHEET, "/thumbnail/len"),
         "Parsing SpriteSheets/soldier.json: missing required field: /thumbnail/len"},
        {"sheet of zero columns", Patch(SOLDIER_SHEET, "/cols", 0),
         "Parsing SpriteSheets/soldier.json: /cols: must be at least 1"},
        {"sheet of 1e10 columns", Patch(SOLDIER_SHEET, "/cols", 1e10),
         "Parsing SpriteSheets/soldier.json: /cols: value out of range"},
        {"sheet rows as text", Patch(SOLDIER_SHEET, "/rows", "4"),
         "Parsing SpriteSheets/soldier.json: /rows: expected a number"},
        {"unknown animation", Patch(SOLDIER_SHEET, "/animations/JUMP", json::object()),
         "Parsing SpriteSheets/soldier.json: /animations/JUMP: unknown animation"},
        {"animation of no frames", Patch(SOLDIER_SHEET, "/animations/ATTACK/LEFT/length", 0),
         "Parsing SpriteSheets/soldier.json: /animations/ATTACK/LEFT/length: must be at least 1"},
        {"animation starting before the first frame", Patch(SOLDIER_SHEET, "/animations/IDLE/DOWN/start", -1),
         "Parsing SpriteSheets/soldier.json: /animations/IDLE/DOWN/start: must be at least 0"},
        {"unknown direction", Patch(SOLDIER_SHEET, "/animations/WALK/NORTH", json{{"start", 0}, {"length", 1}}),
         "Parsing SpriteSheets/soldier.json: /animations/WALK/NORTH: unknown direction"},
        {"animation length beyond 32 bits", Patch(SOLDIER_SHEET, "/animations/DIE/UP/length", 5e9),
         "Parsing SpriteSheets/soldier.json: /animations/DIE/UP/length: value out of range"},
        {"thumbnail len 0", Patch(SOLDIER_SHEET, "/thumbnail/len", 0),
         "Parsing SpriteSheets/soldier.json: /thumbnail/len: must be at least 1"},
        {"sheet image missing", Remove(mtest::SOLDIER_SHEET_IMAGE),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: No such file or directory"},
        {"nested sheet image not an image", Text("res/archer.png", "GIF89a"),
         "Loading SpriteSheet SpriteSheets/units/archer.json: res/archer.png: not a PNG, JPEG, BMP, QOI or TGA image"},
        {"sheet image absolute", Patch(SOLDIER_SHEET, "/sheet", "/etc/passwd"),
         "Parsing SpriteSheets/soldier.json: path outside module: /etc/passwd"},
        {"sheet image above the module", Patch(SOLDIER_SHEET, "/sheet", "res/../../outside.png"),
         "Parsing SpriteSheets/soldier.json: path outside module: res/../../outside.png"},
        {"sheet image a link out of the module", LinkOut(mtest::SOLDIER_SHEET_IMAGE, "secret.png"),
         "Parsing SpriteSheets/soldier.json: symbolic link out of the module: res/soldier.png"},
        {"sheet image in a link loop",
         All({Link("res/a.png", "b.png"), Link("res/b.png", "a.png"), Patch(SOLDIER_SHEET, "/sheet", "res/a.png")}),
         "Parsing SpriteSheets/soldier.json: symbolic link loop: res/a.png"},
        {"sheet image path empty", Patch(SOLDIER_SHEET, "/sheet", ""), "Parsing SpriteSheets/soldier.json: empty path"},
        {"sheet image name too long", Patch(SOLDIER_SHEET, "/sheet", "res/" + std::string(300, 'a') + ".png"),
         "Parsing SpriteSheets/soldier.json: path too long: res/" + std::string(300, 'a') + ".png"},
        {"sheet image a directory", Directory(mtest::SOLDIER_SHEET_IMAGE),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: Is a directory"},
        {"sheet image of no bytes", Text(mtest::SOLDIER_SHEET_IMAGE, ""),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: empty file"},
        {"sheet image cut short", Text(mtest::SOLDIER_SHEET_IMAGE, mtest::PngBytes(16, 16, 0xFF2040C0).substr(0, 60)),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: decoder: Error reading the PNG file."},
        {"sheet image wider than the GPU takes", Text(mtest::SOLDIER_SHEET_IMAGE, imgbytes::PngHeader(70000, 16)),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: PNG of 70000 x 16 pixels, the GPU takes at "
         "most " + std::to_string(MaxTextureSide()) + " per side"},
        {"sheet image beyond the pixel budget", Text(mtest::SOLDIER_SHEET_IMAGE, imgbytes::PngHeader(8192, 8193)),
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: PNG of 8192 x 8193 pixels, more than the "
         "67108864 an image may have"},
        {"more columns than pixels", Patch(SOLDIER_SHEET, "/cols", 17),
         "Parsing SpriteSheets/soldier.json: /cols: must be between 1 and 16, the image's width in pixels"},
        {"more rows than pixels", Patch("SpriteSheets/units/archer.json", "/rows", 20),
         "Parsing SpriteSheets/units/archer.json: /rows: must be between 1 and 16, the image's height in pixels"},
        {"grid of 2^32 frames", All({Patch(SOLDIER_SHEET, "/cols", 65536), Patch(SOLDIER_SHEET, "/rows", 65536)}),
         "Parsing SpriteSheets/soldier.json: /cols: cols x rows must be at most 16384 frames"},
        {"animation starting past the sheet", Patch(SOLDIER_SHEET, "/animations/IDLE/DOWN/start", 16),
         "Parsing SpriteSheets/soldier.json: /animations/IDLE/DOWN/start: must be between 0 and 15, the sheet's last "
         "frame"},
        {"animation starting near 2^31", Patch(SOLDIER_SHEET, "/animations/WALK/LEFT/start", 2147483000),
         "Parsing SpriteSheets/soldier.json: /animations/WALK/LEFT/start: must be between 0 and 15, the sheet's last "
         "frame"},
        {"animation running past the sheet", Patch(SOLDIER_SHEET, "/animations/DIE/UP/length", 5),
         "Parsing SpriteSheets/soldier.json: /animations/DIE/UP/length: must be between 1 and 4, the frames of the "
         "sheet from start 12"},
        {"thumbnail starting past the grid", Patch(SOLDIER_SHEET, "/thumbnail/start", 16),
         "Parsing SpriteSheets/soldier.json: /thumbnail/start: must be between 0 and 15, the sheet's last frame"},
        {"thumbnail running past the grid", Patch(SOLDIER_SHEET, "/thumbnail/len", 17),
         "Parsing SpriteSheets/soldier.json: /thumbnail/len: must be between 1 and 16, the frames of the sheet from "
         "start 0"},
        {"thumbnail padding of half a cell", Patch(SOLDIER_SHEET, "/thumbnail/padding", 2),
         "Parsing SpriteSheets/soldier.json: /thumbnail/padding: must be between 0 and 1, below half a cell of 4 x 4 "
         "pixels"},

        // activity sounds
        {"activity sounds missing", Remove(ACTIVITY), "Audio/activity_sounds.json is not a regular file\n"},
        {"activity sounds syntax", Text(ACTIVITY, "{"), std::string("Parsing Audio/activity_sounds.json: ") + UNEXPECTED_END},
        {"no field_battle", Erase(ACTIVITY, "/field_battle"),
         "Parsing Audio/activity_sounds.json: missing required field: /field_battle"},
        {"field_battle without events", Erase(ACTIVITY, "/field_battle/event_tracks"),
         "Parsing Audio/activity_sounds.json: missing required field: /field_battle/event_tracks"},
        {"playlist item a number", Patch(ACTIVITY, "/main_menu/music_playlist/0", 7),
         "Parsing Audio/activity_sounds.json: /main_menu/music_playlist/0: expected a string"},
        {"extra activity not an object", Patch(ACTIVITY, "/credits", 5),
         "Parsing Audio/activity_sounds.json: /credits: expected an object"},
        {"event tracks a number", Patch(ACTIVITY, "/main_menu/event_tracks", 5),
         "Parsing Audio/activity_sounds.json: /main_menu/event_tracks: expected a list of paths"},
        {"ambience outside", Patch(ACTIVITY, "/field_battle/ambience_sounds/default", "../wind.wav"),
         "Parsing Audio/activity_sounds.json: path outside module: ../wind.wav"},

        // sound effects
        {"sounds missing", Remove("Audio/sounds.json"), "Could not open file: Audio/sounds.json | No such file or directory"},
        {"sounds is a directory", Directory("Audio/sounds.json"), "Could not open file: Audio/sounds.json | Is a directory"},
        {"sounds syntax", Text("Audio/sounds.json", "[1, 2,]"),
         "Parsing Audio/sounds.json: [json.exception.parse_error.101] parse error at line 1, column 7: syntax error "
         "while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"sounds a number", Text("Audio/sounds.json", "12"), "Parsing Audio/sounds.json: expected a list of paths"},
        {"sound absolute", Text("Audio/sounds.json", R"(["Audio/march.wav", "/tmp/x.wav"])"),
         "Parsing Audio/sounds.json: path outside module: /tmp/x.wav"},
        {"sound with a NUL", Text("Audio/sounds.json", R"(["..\u0000/x.wav"])"),
         std::string("Parsing Audio/sounds.json: path outside module: ..") + '\0' + "/x.wav"},
        {"sounds a link out of the module", LinkOut("Audio/sounds.json", "sounds.json"),
         "symbolic link out of the module: Audio/sounds.json"},
        {"sounds larger than any document",
         [](ModuleFiles& f) {
             // The document is one byte extended to 64 << 20 = 67108864 bytes of zeros, stored as
             // a hole; the expected text shows the load refuses it as too large rather than
             // failing to parse it.
             Text("Audio/sounds.json", "[")(f);
             f.extend_to["Audio/sounds.json"] = u64{64} << 20;
         },
         "Could not open file: Audio/sounds.json | File too large"},

        // projectiles
        {"projectiles missing", Remove("Items/Projectiles"), "Items/Projectiles is not a directory\n"},
        {"projectiles empty", Directory("Items/Projectiles"),
         "Parsing Items/RangedWeapons/bow.json: Could not find ID for projectile Items/Projectiles/arrow.json"},
        {"projectile image missing", Patch(ARROW, "/texture", "res/missing.png"), "Texture res/missing.png not found."},
        {"projectile image outside", Patch(ARROW, "/texture", "../arrow.png"),
         "Parsing Items/Projectiles/arrow.json: path outside module: ../arrow.png"},
        {"projectile pierce a number", Patch(ARROW, "/pierce", 1),
         "Parsing Items/Projectiles/arrow.json: /pierce: expected true or false"},
        {"projectile without scale y", Erase(ARROW, "/scale/y"),
         "Parsing Items/Projectiles/arrow.json: missing required field: /scale/y"},
        {"projectile name a number", Patch(ARROW, "/name", 1),
         "Parsing Items/Projectiles/arrow.json: /name: expected a string"},
        {"projectile that heals", Patch(ARROW, "/weight", -0.5),
         "Parsing Items/Projectiles/arrow.json: /weight: must be at least 0"},
        {"projectile of no size", Patch(ARROW, "/scale/x", 0),
         "Parsing Items/Projectiles/arrow.json: /scale/x: must be greater than 0"},
        {"projectile of a huge size", Patch(ARROW, "/scale/y", 1e6),
         "Parsing Items/Projectiles/arrow.json: /scale/y: must be at most 100"},

        // melee weapons
        {"melee weapons missing", Remove("Items/MeleeWeapons"), "Items/MeleeWeapons is not a directory\n"},
        {"melee weapon an array", Text(SWORD, "[8, 12, 1.1, 12.5]"),
         "Parsing Items/MeleeWeapons/sword.json: missing required field: /speed"},
        {"melee speed as text", Patch(SWORD, "/speed", "fast"),
         "Parsing Items/MeleeWeapons/sword.json: /speed: expected a number"},
        {"melee speed negative", Patch(SWORD, "/speed", -2.5),
         "Parsing Items/MeleeWeapons/sword.json: /speed: must be at least 1"},
        {"melee cooldown 1e12", Patch(SWORD, "/cooldown", 1e12),
         "Parsing Items/MeleeWeapons/sword.json: /cooldown: value out of range"},
        {"melee damage beyond a float", Patch(SWORD, "/damage", 1e39),
         "Parsing Items/MeleeWeapons/sword.json: /damage: value out of range"},
        {"melee range null", Patch(SWORD, "/range", nullptr),
         "Parsing Items/MeleeWeapons/sword.json: /range: expected a number"},
        {"nested melee weapon broken", Text("Items/MeleeWeapons/old/axe.json", "{\"speed\": 4}"),
         "Parsing Items/MeleeWeapons/old/axe.json: missing required field: /cooldown"},
        {"melee swing of no ticks", Patch(SWORD, "/speed", 0),
         "Parsing Items/MeleeWeapons/sword.json: /speed: must be at least 1"},
        {"melee cooldown 0", Patch(SWORD, "/cooldown", 0),
         "Parsing Items/MeleeWeapons/sword.json: /cooldown: must be at least 1"},
        {"melee weapon that heals", Patch(SWORD, "/damage", -3),
         "Parsing Items/MeleeWeapons/sword.json: /damage: must be at least 0"},
        {"melee reach negative", Patch(SWORD, "/range", -1),
         "Parsing Items/MeleeWeapons/sword.json: /range: must be between 0 and 10"},
        {"melee reach over the battle", Patch(SWORD, "/range", 1e30),
         "Parsing Items/MeleeWeapons/sword.json: /range: must be between 0 and 10"},
        {"melee weapons a link out of the module", LinkOut("Items/MeleeWeapons", "Weapons"),
         "symbolic link out of the module: Items/MeleeWeapons"},
        {"melee document a link out of the module", LinkOut(SWORD, "sword.json"),
         "symbolic link out of the module: Items/MeleeWeapons/sword.json"},

        // ranged weapons
        {"ranged weapons missing", Remove("Items/RangedWeapons"), "Items/RangedWeapons is not a directory\n"},
        {"projectile in another case", Patch(BOW, "/projectile", "Items/Projectiles/Arrow.json"),
         "Parsing Items/RangedWeapons/bow.json: Could not find ID for projectile Items/Projectiles/Arrow.json"},
        {"projectile with backslashes", Patch(BOW, "/projectile", "Items\\Projectiles\\arrow.json"),
         "Parsing Items/RangedWeapons/bow.json: Could not find ID for projectile Items\\Projectiles\\arrow.json"},
        {"ammo real too large", Patch(BOW, "/ammo", 70000.5), "Parsing Items/RangedWeapons/bow.json: /ammo: value out of range"},
        {"shots that never arrive", Patch(BOW, "/projectile_speed", -24),
         "Parsing Items/RangedWeapons/bow.json: /projectile_speed: must be greater than 0"},
        {"ranged cooldown negative", Patch(BOW, "/cooldown", -1),
         "Parsing Items/RangedWeapons/bow.json: /cooldown: must be at least 1"},
        {"ranged cooldown 0", Patch(BOW, "/cooldown", 0),
         "Parsing Items/RangedWeapons/bow.json: /cooldown: must be at least 1"},
        {"shot of no ticks", Patch(BOW, "/speed", 0),
         "Parsing Items/RangedWeapons/bow.json: /speed: must be at least 1"},
        {"ranged reach negative", Patch(BOW, "/range", -1),
         "Parsing Items/RangedWeapons/bow.json: /range: must be between 0 and 200"},
        {"shots faster than a float carries", Patch(BOW, "/projectile_speed", 3e38),
         "Parsing Items/RangedWeapons/bow.json: /projectile_speed: must be at most 1000"},
        {"aim error negative", Patch(BOW, "/accuracy", -2),
         "Parsing Items/RangedWeapons/bow.json: /accuracy: must be between 0 and 1000"},

        // agents
        {"agents missing", Remove("Agents"), "Agents is not a directory\n"},
        {"agent without components", Text(SOLDIER, "{}"), "Parsing Agents/soldier.json: missing required field: /components"},
        {"agent without slowing distance", Erase(SOLDIER, "/components/movement/slowing_distance"),
         "Parsing Agents/soldier.json: missing required field: /components/movement/slowing_distance"},
        {"agent unknown melee weapon", Patch(SOLDIER, "/components/melee_weapon", "Items/MeleeWeapons/axe.json"),
         "Parsing Agents/soldier.json: MeleeWeapon Items/MeleeWeapons/axe.json not found."},
        {"agent unknown melee weapon and sheet",
         [](ModuleFiles& f) {
             // Both the weapon and the sheet are unknown, and only the weapon is reported. The
             // weapon is resolved while parsing, before the sheet lookup that reports under
             // "Loading agent".
             f.Patch(SOLDIER, "/components/melee_weapon", "Items/MeleeWeapons/axe.json");
             f.Patch(SOLDIER, "/components/sprite/sheet", "SpriteSheets/nope.json");
         },
         "Parsing Agents/soldier.json: MeleeWeapon Items/MeleeWeapons/axe.json not found."},
        {"agent unknown sheet", Patch(SOLDIER, "/components/sprite/sheet", "SpriteSheets/nope.json"),
         "Loading agent Agents/soldier.json: SpriteSheet SpriteSheets/nope.json not found"},
        {"agent sheet named by its image", Patch(SOLDIER, "/components/sprite/sheet", mtest::SOLDIER_SHEET_IMAGE),
         "Loading agent Agents/soldier.json: SpriteSheet res/soldier.png not found"},
        {"nested agent unknown ranged weapon",
         Patch(ARCHER, "/components/ranged_weapon", "Items/RangedWeapons/crossbow.json"),
         "Parsing Agents/humans/archer.json: RangedWeapon Items/RangedWeapons/crossbow.json not found."},
        {"agent ranged weapon a number", Patch(ARCHER, "/components/ranged_weapon", 3),
         "Parsing Agents/humans/archer.json: /components/ranged_weapon: expected a string"},
        {"agent animation speed 0", Patch(SOLDIER, "/components/sprite/animation_speed", 0),
         "Parsing Agents/soldier.json: /components/sprite/animation_speed: must be at least 1"},
        {"agent animation speed 0.5", Patch(SOLDIER, "/components/sprite/animation_speed", 0.5),
         "Parsing Agents/soldier.json: /components/sprite/animation_speed: must be at least 1"},
        {"agent without mass", Patch(SOLDIER, "/components/physics/mass", 0),
         "Parsing Agents/soldier.json: /components/physics/mass: must be between 0.01 and 1000"},
        {"agent hp beyond 32 bits", Patch(SOLDIER, "/components/health/hp", 3e9),
         "Parsing Agents/soldier.json: /components/health/hp: value out of range"},
        {"agent of almost no mass", Patch(SOLDIER, "/components/physics/mass", 1e-30),
         "Parsing Agents/soldier.json: /components/physics/mass: must be between 0.01 and 1000"},
        {"agent whose masses multiply past a float", Patch(SOLDIER, "/components/physics/mass", 3e38),
         "Parsing Agents/soldier.json: /components/physics/mass: must be between 0.01 and 1000"},
        {"agent radius negative", Patch(SOLDIER, "/components/circle_collider/radius", -0.3),
         "Parsing Agents/soldier.json: /components/circle_collider/radius: must be greater than 0"},
        {"agent radius over the battle", Patch(SOLDIER, "/components/circle_collider/radius", 50),
         "Parsing Agents/soldier.json: /components/circle_collider/radius: must be at most 5"},
        {"agent born dead", Patch(SOLDIER, "/components/health/hp", 0),
         "Parsing Agents/soldier.json: /components/health/hp: must be at least 1"},
        {"agent hp negative", Patch(ARCHER, "/components/health/hp", -5),
         "Parsing Agents/humans/archer.json: /components/health/hp: must be at least 1"},
        {"agent walking backwards", Patch(SOLDIER, "/components/movement/max_speed", -1.6),
         "Parsing Agents/soldier.json: /components/movement/max_speed: must be between 0 and 100"},
        {"agent speed past a float", Patch(SOLDIER, "/components/movement/max_speed", 3e38),
         "Parsing Agents/soldier.json: /components/movement/max_speed: must be between 0 and 100"},
        {"agent slowing distance negative", Patch(SOLDIER, "/components/movement/slowing_distance", -1),
         "Parsing Agents/soldier.json: /components/movement/slowing_distance: must be between 0 and 100"},
        {"agent drawn at no size", Patch(SOLDIER, "/components/sprite/scale", 0),
         "Parsing Agents/soldier.json: /components/sprite/scale: must be greater than 0"},
        {"agent drawn inside out", Patch(SOLDIER, "/components/sprite/scale", -2),
         "Parsing Agents/soldier.json: /components/sprite/scale: must be greater than 0"},

        // divisions
        {"divisions missing", Remove("Divisions"), "Divisions is not a directory\n"},
        {"division without combat sound", Erase(SOLDIERS, "/sounds/combat"),
         "Parsing Divisions/soldiers.json: missing required field: /sounds/combat"},
        {"division type a number", Patch(SOLDIERS, "/type", 0), "Parsing Divisions/soldiers.json: /type: expected a string"},
        {"division type in lower case", Patch(ARCHERS, "/type", "archers"), std::nullopt},
        {"division of no soldiers", Patch(SOLDIERS, "/size", 0), NO_SOLDIERS},
        {"division size negative", Patch(SOLDIERS, "/size", -1), NO_SOLDIERS},
        {"division separation 0", Patch(SOLDIERS, "/separation", 0),
         "Parsing Divisions/soldiers.json: /separation: must be greater than 0"},
        {"division separation negative", Patch(SOLDIERS, "/separation", -1.5),
         "Parsing Divisions/soldiers.json: /separation: must be greater than 0"},
        {"division spread over the world", Patch(SOLDIERS, "/separation", 1e30),
         "Parsing Divisions/soldiers.json: /separation: must be at most 10"},
        {"division at the size cap", Patch(SOLDIERS, "/size", Division::MAX_SLOT_ASSIGNMENT_SIZE), std::nullopt},
        {"division too large to re-form in time", Patch(SOLDIERS, "/size", Division::MAX_SLOT_ASSIGNMENT_SIZE + 1),
         TOO_LARGE_TO_REFORM},
        {"division of a million soldiers", Patch(SOLDIERS, "/size", 1048574), TOO_LARGE_TO_REFORM},
        {"division unknown agent", Patch(SOLDIERS, "/agent", "Agents/nope.json"),
         "Loading Division Divisions/soldiers.json: could not find Agents/nope.json"},
        {"division agent without its sub-directory", Patch(ARCHERS, "/agent", "Agents/archer.json"),
         "Loading Division Divisions/archers.json: could not find Agents/archer.json"},
        {"division unknown sounds",
         [](ModuleFiles& f) {
             // Both sounds are unknown, but the expected text names the march sound, so march is
             // looked up before combat.
             f.Patch(SOLDIERS, "/sounds/combat", "Audio/nope.wav");
             f.Patch(SOLDIERS, "/sounds/march", "Audio/nope_either.wav");
         },
         "Loading Division Divisions/soldiers.json: could not find sound Audio/nope_either.wav"},
        {"division combat sound not listed", Patch(SOLDIERS, "/sounds/combat", "Audio/wind.wav"),
         "Loading Division Divisions/soldiers.json: could not find sound Audio/wind.wav"},
        {"division sound listed but not a sound",
         [](ModuleFiles& f) {
             // The file is listed in sounds.json but four bytes are no valid WAV, so it never gets
             // an id; the sound list does not fail the load, and the division's lookup does.
             f.files["Audio/broken.wav"] = "RIFF";
             // The pointer /- appends a new element to the end of the sounds.json array.
             f.Patch("Audio/sounds.json", "/-", "Audio/broken.wav");
             f.Patch(SOLDIERS, "/sounds/march", "Audio/broken.wav");
         },
         "Loading Division Divisions/soldiers.json: could not find sound Audio/broken.wav"},

        // procedural maps
        {"maps missing", Remove("Maps"), "Maps/Procedural is not a directory\n"},
        {"no maps at all", Directory("Maps/Procedural"), std::nullopt},
        {"map without name", Erase(FOREST, "/name"), "Parsing Maps/Procedural/Forest.json: missing required field: /name"},
        {"obstacles tileset without cols", Erase(FOREST, "/tilesets/obstacles/cols"),
         "Parsing Maps/Procedural/Forest.json: missing required field: /cols"},
        {"tileset not an object", Patch(FOREST, "/tilesets/tiles", 4),
         "Parsing Maps/Procedural/Forest.json: missing required field: /sheet"},
        {"map origin as text", Patch(FOREST, "/origin/x", "0"),
         "Parsing Maps/Procedural/Forest.json: /origin/x: expected a number"},
        {"map width 0", Patch(FOREST, "/width", 0), "Parsing Maps/Procedural/Forest.json: /width: must be between 1 and 4096"},
        {"map height 5000", Patch(FOREST, "/height", 5000),
         "Parsing Maps/Procedural/Forest.json: /height: must be between 1 and 4096"},
        {"map size 1e12", Patch(FOREST, "/width", 1e12), "Parsing Maps/Procedural/Forest.json: /width: value out of range"},
        {"negative decorations", Patch(FOREST, "/decoration_tile_cnt", -1),
         "Parsing Maps/Procedural/Forest.json: /decoration_tile_cnt: must be between 0 and 1000000"},
        {"obstacles beyond tree ids",
         [](ModuleFiles& f) {
             // 1024 x 1024 = 1048576 tiles would allow more obstacles, so the bound reported here,
             // 1048574, is a separate cap that does not depend on the map's size.
             f.Patch(FOREST, "/width", 1024);
             f.Patch(FOREST, "/height", 1024);
             f.Patch(FOREST, "/obstacle_cnt", 1048575);
         },
         "Parsing Maps/Procedural/Forest.json: /obstacle_cnt: must be between 0 and 1048574"},
        {"octaves 0", Patch(FOREST, "/perlin_noise/octaves", 0),
         "Parsing Maps/Procedural/Forest.json: /perlin_noise/octaves: must be between 1 and 16"},
        {"octaves 17", Patch(FOREST, "/perlin_noise/octaves", 17),
         "Parsing Maps/Procedural/Forest.json: /perlin_noise/octaves: must be between 1 and 16"},
        {"tileset of zero columns", Patch(FOREST, "/tilesets/tiles/cols", 0),
         "Parsing Maps/Procedural/Forest.json: /tilesets/tiles/cols: must be at least 1"},
        {"tileset of 1e10 rows", Patch(FOREST, "/tilesets/obstacles/rows", 1e10),
         "Parsing Maps/Procedural/Forest.json: /tilesets/obstacles/rows: value out of range"},
        {"tileset image missing", Patch(FOREST, "/tilesets/object_decorations/sheet", "res/missing.png"),
         "Could not load textureres/missing.png"},
        {"tileset naming a projectile's image", Patch(FOREST, "/tilesets/tile_decorations/sheet", mtest::ARROW_IMAGE),
         "Could not load textureres/arrow.png"},
        {"tileset image outside", Patch(FOREST, "/tilesets/tiles/sheet", "/etc/x.png"),
         "Parsing Maps/Procedural/Forest.json: path outside module: /etc/x.png"},
        {"more obstacles than tiles", Patch(FOREST, "/obstacle_cnt", 64 * 48 + 1),
         "Parsing Maps/Procedural/Forest.json: /obstacle_cnt: must be between 0 and 3072, one per tile of the 64 x 48 "
         "map"},
        {"a million obstacles on one tile",
         All({Patch(FOREST, "/width", 1), Patch(FOREST, "/height", 1), Patch(FOREST, "/obstacle_cnt", 1048574)}),
         "Parsing Maps/Procedural/Forest.json: /obstacle_cnt: must be between 0 and 1, one per tile of the 1 x 1 map"},
        {"octaves beyond the noise work",
         All({Patch(FOREST, "/width", 4096), Patch(FOREST, "/height", 2048),
              Patch(FOREST, "/perlin_noise/octaves", 3)}),
         "Parsing Maps/Procedural/Forest.json: /perlin_noise/octaves: must be between 1 and 2, as octaves x width x "
         "height may be at most 16777216"},
        {"tileset of more columns than pixels", Patch(FOREST, "/tilesets/tiles/cols", 17),
         "Parsing Maps/Procedural/Forest.json: /tilesets/tiles/cols: must be between 1 and 16, the image's width in "
         "pixels"},
        {"tileset of more rows than pixels",
         All({[](ModuleFiles& f) { f.files["res/strip.png"] = mtest::PngBytes(16, 8, 0xFF00FF00); },
              Patch(FOREST, "/tilesets/obstacles/sheet", "res/strip.png"),
              Patch(FOREST, "/tilesets/obstacles/rows", 9)}),
         "Parsing Maps/Procedural/Forest.json: /tilesets/obstacles/rows: must be between 1 and 8, the image's height "
         "in pixels"},
        {"tileset grid of 2^32 frames",
         All({Patch(FOREST, "/tilesets/tiles/cols", 65536), Patch(FOREST, "/tilesets/tiles/rows", 65536)}),
         "Parsing Maps/Procedural/Forest.json: /tilesets/tiles/cols: cols x rows must be at most 16384 frames"},
        {"tileset wider than the GPU takes", Text(mtest::TILES_IMAGE, imgbytes::PngHeader(70000, 8)),
         "Could not load textureres/tiles.png",
         "RENDER ERROR: Image res/tiles.png: PNG of 70000 x 8 pixels, the GPU takes at most " +
             std::to_string(MaxTextureSide()) + " per side\n"},
    };
    // Built once in the function's static; each case copies the valid module itself.
    return cases;
}

TEST_F(ModuleTest, EachChangeFailsWithItsText) {
    // The starting directory, which every case must restore whether its load fails or succeeds.
    const fs::path cwd = fs::current_path();
    for (const Mutation& m : Mutations()) {
        SCOPED_TRACE(m.name);
        // Each case starts from the complete module, so exactly one change is in play.
        ModuleFiles files = mtest::ValidModule();
        m.change(files);
        // Comparing the optionals makes a success where a failure was expected fail too, and the
        // reverse.
        EXPECT_EQ(LoadFiles(files), m.expected) << m_log;
        // A logged line is checked only for the cases whose error text cannot carry all of the
        // reason.
        if (!m.logged.empty()) {
            EXPECT_NE(m_log.find(m.logged), std::string::npos) << m_log;
        }
        EXPECT_EQ(fs::current_path(), cwd);
        // The revert line must appear on success as well, since the table's nullopt cases load
        // completely.
        EXPECT_NE(m_log.find("MOD INFO: Reverted current path to " + cwd.string() + "\n"), std::string::npos);
    }
}

// A named pipe wherever the load reads a file: refused, or skipped where the load skips what is not a
// document, and never waited on. Each load runs under a guard that feeds the pipe should it wait.
TEST_F(ModuleTest, NamedPipesAreNeverWaitedOn) {
    // One pipe per case, placed where the load reads a file, with the outcome it must reach.
    struct Case {
        const char* name;
        std::string fifo;  // module-relative
        // Extra edits that make the load reach a pipe at a path the fixture does not name, such as
        // a playlist entry.
        std::function<void(ModuleFiles&)> also;
        std::optional<std::string> expected;
        // Lines that must each appear exactly once in the load's log.
        std::vector<std::string> logged;
    };
    // For cases whose pipe replaces a file the fixture already names.
    const auto none = [](ModuleFiles&) {};
    // A pipe among documents is skipped without a word; a pipe in place of a track or a sound
    // effect is logged and dropped while the load succeeds; elsewhere the load fails with the
    // expected text.
    const std::vector<Case> cases = {
        {"module information", "module_info.json", none, "Could not find module config file: module_info.json", {}},
        {"sheet image", mtest::SOLDIER_SHEET_IMAGE, none,
         "Loading SpriteSheet SpriteSheets/soldier.json: res/soldier.png: Not a regular file (a FIFO)",
         {"RENDER ERROR: Image res/soldier.png: Not a regular file (a FIFO)\n"}},
        {"activity sounds", ACTIVITY, none, "Audio/activity_sounds.json is not a regular file\n", {}},
        {"music track", "Audio/late.wav", Patch(ACTIVITY, "/main_menu/music_playlist/-", "Audio/late.wav"),
         std::nullopt,
         {"AUDIO ERROR: Sound Audio/late.wav: Not a regular file (a FIFO)\n",
          "MOD ERROR: Failed to load music track Audio/late.wav\n"}},
        {"ambience", "Audio/wind.wav", none, std::nullopt,
         {"AUDIO ERROR: Sound Audio/wind.wav: Not a regular file (a FIFO)\n",
          "MOD ERROR: Failed to load ambience sound Audio/wind.wav\n"}},
        {"sound list", "Audio/sounds.json", none,
         "Could not open file: Audio/sounds.json | Not a regular file (a FIFO)", {}},
        {"sound effect", "Audio/extra.wav", Patch("Audio/sounds.json", "/-", "Audio/extra.wav"), std::nullopt,
         {"AUDIO ERROR: Sound Audio/extra.wav: Not a regular file (a FIFO)\n",
          "MOD ERROR: Could not load sound: Audio/extra.wav\n"}},
        {"projectile image", mtest::ARROW_IMAGE, none, "Texture res/arrow.png not found.",
         {"RENDER ERROR: Image res/arrow.png: Not a regular file (a FIFO)\n"}},
        {"document in a kind directory", "Items/MeleeWeapons/pipe.json", none, std::nullopt, {}},
        {"tileset image", mtest::TILES_IMAGE, none, "Could not load textureres/tiles.png",
         {"RENDER ERROR: Image res/tiles.png: Not a regular file (a FIFO)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleFiles files = mtest::ValidModule();
        // The regular file at that path is removed first, so the pipe is the only thing there.
        files.Remove(c.fifo);
        files.fifos.insert(c.fifo);
        c.also(files);
        // Written first, without loading, so the pipe exists before the guard watches it.
        WriteFiles(files);
        std::optional<std::string> error;
        // The guard gets the pipe's absolute path and runs the load inside; the expectation fails
        // if the load waited on the pipe.
        EXPECT_TRUE(EndsWithoutWaitingOn({(m_dir->Path() / c.fifo).string()}, [&] { error = LoadWritten(); }));
        EXPECT_EQ(error, c.expected) << m_log;
        // Occurrences counts each exact line, and one occurrence means the pipe was neither
        // retried nor reported twice.
        for (const std::string& line : c.logged) EXPECT_EQ(Occurrences(m_log, line), 1u) << line << m_log;
    }
}

// ---------------------------------------------------------------- changes that load

// Documents a modder may well write that are no error: each loads, and the module shows what it made of
// them.
struct Accepted {
    // Shown by SCOPED_TRACE when the case fails.
    const char* name;
    std::function<void(ModuleFiles&)> change;
    // Receives the loaded module and the load's whole log.
    std::function<void(const Module&, const std::string& log)> check;
};

const std::vector<Accepted>& AcceptedChanges() {
    // Built once, like the failure table; every change here must still load.
    static const std::vector<Accepted> cases = {
        {"the same ambience in two activities",
         Patch(ACTIVITY, "/main_menu/ambience_sounds", {{"default", "Audio/wind.wav"}}),
         [](const Module& m, const std::string& log) {
             // Listed in two activities, wind.wav is loaded once, and both activities hold the
             // same id.
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loading ambience sound Audio/wind.wav\n"), 1u);
             EXPECT_EQ(m.GetActivitySounds().at("main_menu").ambience_sounds.at("default"),
                       m.GetActivitySounds().at("field_battle").ambience_sounds.at("default"));
         }},
        {"a playlist whose only track fails to load",
         [](ModuleFiles& f) {
             // A RIFF/WAVE header with nothing after it fails to load. The track is logged as
             // failed, left out of the playlist and not entered in the music table, and the load
             // goes on.
             f.files["Audio/broken.wav"] = "RIFF....WAVE";
             f.Patch(ACTIVITY, "/main_menu/music_playlist", {"Audio/broken.wav"});
         },
         [](const Module& m, const std::string& log) {
             EXPECT_TRUE(m.GetActivitySounds().at("main_menu").music_playlist.m_tracks.empty());
             EXPECT_EQ(Occurrences(log, "MOD ERROR: Failed to load music track Audio/broken.wav\n"), 1u);
             EXPECT_EQ(m.GetMusicTracks().count("Audio/broken.wav"), 0u);
         }},
        {"an extra activity with only an ambience",
         Patch(ACTIVITY, "/credits", {{"ambience_sounds", {{"night", "Audio/wind.wav"}}}}),
         [](const Module& m, const std::string& log) {
             // Activity names are not a fixed set; parts an activity leaves out come back empty.
             const ActivitySounds& credits = m.GetActivitySounds().at("credits");
             EXPECT_TRUE(credits.music_playlist.m_tracks.empty());
             EXPECT_TRUE(credits.event_tracks.empty());
             EXPECT_EQ(credits.ambience_sounds.at("night"), m.GetAmbienceTracks().at("Audio/wind.wav"));
             EXPECT_NE(log.find("MOD INFO: Loading sounds for activity: credits\n"), std::string::npos);
         }},
        {"a single path and null in place of lists",
         [](ModuleFiles& f) {
             // A single path reads as a list of one, and null as an empty list.
             f.Patch(ACTIVITY, "/main_menu/music_playlist", "Audio/menu.wav");
             f.Patch(ACTIVITY, "/field_battle/ambience_sounds", nullptr);
         },
         [](const Module& m, const std::string&) {
             EXPECT_EQ(m.GetActivitySounds().at("main_menu").music_playlist.m_tracks,
                       std::vector<u32>{m.GetMusicTracks().at("Audio/menu.wav")});
             EXPECT_TRUE(m.GetActivitySounds().at("field_battle").ambience_sounds.empty());
         }},
        {"a sound listed twice and sounds as an object",
         Text("Audio/sounds.json", R"({"b": "Audio/march.wav", "a": "Audio/combat.wav", "c": "Audio/march.wav"})"),
         [](const Module& m, const std::string& log) {
             // As an object, sounds.json gives its paths as values. march.wav is listed twice and
             // loaded twice, but the table keyed by path keeps 2 entries.
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loaded sound: Audio/march.wav\n"), 2u);
             EXPECT_EQ(m.GetSounds().size(), 2u);
         }},
        {"two projectiles on one image and two bows on one projectile",
         [](ModuleFiles& f) {
             // bolt copies the arrow document under a new name, so both name res/arrow.png;
             // longbow copies bow.json and so names the arrow projectile.
             json bolt = f.Doc(ARROW);
             bolt["name"] = "Bolt";
             f.SetDoc("Items/Projectiles/bolt.json", bolt);
             f.SetDoc("Items/RangedWeapons/longbow.json", f.Doc(BOW));
         },
         [](const Module& m, const std::string& log) {
             // The shared image is loaded once; matching a prefix leaves the GL id out of the
             // line.
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loaded Texture res/arrow.png:"), 1u);
             const ProjectileTable& p = m.GetProjectiles();
             EXPECT_EQ(p.Get(*p.FindID(ARROW)).texture, p.Get(*p.FindID("Items/Projectiles/bolt.json")).texture);
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_projectile,
                       m.GetRangedWeapons().at("Items/RangedWeapons/longbow.json").m_projectile);
         }},
        {"numbers written as reals and booleans, and an extra key",
         [](ModuleFiles& f) {
             // 12.9 for a whole-number field, true for a number, an unknown key, and an ammo count
             // of 65536 + 7 = 65543, which needs 17 bits.
             f.Patch(SWORD, "/speed", 12.9);
             f.Patch(SWORD, "/damage", true);
             f.Patch(SWORD, "/comment", "sharp");
             f.Patch(BOW, "/ammo", 65536 + 7);
             f.Patch(BOW, "/cooldown", true);
         },
         [](const Module& m, const std::string& log) {
             // 12.9 is cut to 12, true reads as 1, and 65543 keeps its low 16 bits: 65543 - 65536
             // = 7.
             EXPECT_EQ(m.GetMeleeWeapons().at(SWORD).m_speed, 12);
             EXPECT_FLOAT_EQ(m.GetMeleeWeapons().at(SWORD).m_damage, 1.0f);
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_ammo, 7);
             // true reads as 1, which meets the cooldown's minimum of 1.
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_cooldown, 1);
             // The count keeps its low 16 bits, as ever, but the modder is told.
             EXPECT_EQ(Occurrences(log, "MOD WARN: Items/RangedWeapons/bow.json: /ammo: 65543 does not fit in 16 bits, "
                                        "kept as 7\n"),
                       1u);
         }},
        {"a tileset on a sprite sheet's image takes the sheet's grid",
         Patch(FOREST, "/tilesets/obstacles", {{"sheet", mtest::SOLDIER_SHEET_IMAGE}, {"cols", 2}, {"rows", 1}}),
         [](const Module& m, const std::string&) {
             // A tileset whose image is already a sprite sheet's gets that sheet back, so the 2 x
             // 1 grid it asks for is dropped and the sheet's 4 columns remain.
             const SpriteSheetDB& sheets = m.GetSpriteSheets();
             const auto& obstacles = m.GetProceduralMaps().at(FOREST).GetObstaclesSheet();
             EXPECT_EQ(obstacles, sheets.GetSheet(*sheets.FindIndex(SOLDIER_SHEET)));
             EXPECT_EQ(obstacles->GetColumnCount(), 4);
         }},
        {"a division type the game does not know", Patch(ARCHERS, "/type", "archers"),
         [](const Module& m, const std::string& log) {
             const DivisionBuilder& archers = m.GetDivisions().at(ARCHERS);
             // The unknown type loads as UNKNOWN with the infantry machine, and one warning tells
             // the modder so.
             EXPECT_EQ(archers.GetType(), DivisionType::UNKNOWN);
             EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI>(archers.GetAI()));
             EXPECT_EQ(Occurrences(log, "MOD WARN: Divisions/archers.json: /type: \"archers\" is not INFANTRY, ARCHERS "
                                        "or CAVALRY, so it fights as infantry\n"),
                       1u);
         }},
        {"a map origin beyond reach",
         [](ModuleFiles& f) {
             // Origins are clamped to ±1000000 with a warning: 1e38 becomes 1000000 and -2e6
             // becomes -1000000.
             f.Patch(FOREST, "/origin/x", 1e38);
             f.Patch(FOREST, "/origin/y", -2e6);
         },
         [](const Module& m, const std::string& log) {
             EXPECT_EQ(m.GetProceduralMaps().at(FOREST).GetOrigin(), glm::vec2(1e6f, -1e6f));
             EXPECT_EQ(Occurrences(log, "MOD WARN: Maps/Procedural/Forest.json: /origin/x: 1e+38 is beyond 1000000, "
                                        "kept as 1000000\n"),
                       1u);
             EXPECT_EQ(Occurrences(log, "MOD WARN: Maps/Procedural/Forest.json: /origin/y: -2000000 is beyond 1000000, "
                                        "kept as -1000000\n"),
                       1u);
         }},
        {"an empty kind directory",
         [](ModuleFiles& f) {
             // An empty Maps/Procedural loads with no maps, while a missing Maps directory fails
             // the load.
             f.Remove("Maps/Procedural");
             f.directories.insert("Maps/Procedural");
         },
         [](const Module& m, const std::string&) { EXPECT_TRUE(m.GetProceduralMaps().empty()); }},
    };
    return cases;
}

TEST_F(ModuleTest, AcceptedChangesLoadAsWritten) {
    // An assertion that fails here ends the whole test, since the check would read records a
    // failed load never made.
    for (const Accepted& c : AcceptedChanges()) {
        SCOPED_TRACE(c.name);
        ModuleFiles files = mtest::ValidModule();
        c.change(files);
        ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
        c.check(*m_module, m_log);
    }
}

// ---------------------------------------------------------------- the load's log

// The lines of `log` that start with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix) {
    // Splits on '\n'. A last line without a newline still counts, and a trailing newline adds no
    // empty line because the loop stops at the end of the text.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        // rfind with position 0 can only match at the start, so it tests for a prefix without
        // searching the rest of the line.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        // Skips past the newline to the next line.
        at = end + 1;
    }
    return lines;
}

TEST_F(ModuleTest, FailedLoadLogsWhatRanAndRevertsTheDirectory) {
    ModuleFiles files = mtest::ValidModule();
    // The melee weapons are loaded after the sprite sheets, sounds and projectiles, so removing
    // their directory lets those stages log before the load fails.
    files.Remove("Items/MeleeWeapons");
    const fs::path cwd = fs::current_path();
    // This error text ends in a newline, and the comparison is exact.
    ASSERT_EQ(LoadFiles(files), "Items/MeleeWeapons is not a directory\n");

    // Sheets come in the file system's order, each followed by its image's line: those lines are
    // compared as a set, standing in the sequence as one "<sheets>" entry. GL ids are left out.
    std::vector<std::string> sequence;
    std::multiset<std::string> sheet_lines;
    bool in_sheets = false;
    // Only module lines count, in any level, since their prefix is "MOD ".
    for (std::string line : LinesStartingWith(m_log, "MOD ")) {
        const bool sheet = line.rfind("MOD INFO: Loading SpriteSheet: ", 0) == 0;
        const bool texture = line.rfind("MOD INFO: Loaded Texture ", 0) == 0;
        // Drops the varying OpenGL id from texture lines.
        if (texture) line = line.substr(0, line.find(", OpenGL id"));
        // A sheet line starts a run, texture lines right after it stay in the run, and any other
        // line ends it. Soldier sheet, soldier texture, archer sheet, archer texture make one run
        // of four lines.
        in_sheets = sheet || (in_sheets && texture);
        if (!in_sheets) {
            sequence.push_back(line);
            continue;
        }
        // sheet_lines is empty only at the first sheet line, so exactly one "<sheets>" marker
        // enters the sequence.
        if (sheet_lines.empty()) sequence.push_back("<sheets>");
        sheet_lines.insert(line);
    }
    // Activities come in key order, field_battle before main_menu. Tracks are logged once each:
    // field_battle loads battle, menu and horn, then wind; main_menu adds nothing new. The changed
    // path is canonical, while the loading line shows the path as given.
    const std::vector<std::string> expected = {
        "MOD INFO: Loading module " + m_dir->Path().string(),
        "MOD INFO: Changed current path to " + fs::canonical(m_dir->Path()).string(),
        "MOD INFO: Fixture",
        "MOD INFO: 0.3.1",
        "MOD INFO: 0.1.0",
        "MOD INFO: Loading SpriteSheets",
        "<sheets>",
        "MOD INFO: Loading Activity Sounds",
        "MOD INFO: Loading sounds for activity: field_battle",
        "MOD INFO: Loading music track Audio/battle.wav",
        "MOD INFO: Loading music track Audio/menu.wav",
        "MOD INFO: Loading music track Audio/horn.wav",
        "MOD INFO: Loading ambience sound Audio/wind.wav",
        "MOD INFO: Loading sounds for activity: main_menu",
        "MOD INFO: Loaded sound: Audio/march.wav",
        "MOD INFO: Loaded sound: Audio/combat.wav",
        "MOD INFO: Loading Items/Projectiles",
        "MOD INFO: Loading Projectile: Items/Projectiles/arrow.json",
        "MOD INFO: Loaded Texture res/arrow.png: width 8, height 8, format GL_RGBA",
        "MOD INFO: Loading Items/MeleeWeapons",
        "MOD INFO: Reverted current path to " + cwd.string(),
    };
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(sheet_lines,
              (std::multiset<std::string>{
                  "MOD INFO: Loading SpriteSheet: SpriteSheets/soldier.json",
                  "MOD INFO: Loading SpriteSheet: SpriteSheets/units/archer.json",
                  "MOD INFO: Loaded Texture res/soldier.png: width 16, height 16, format GL_RGBA",
                  "MOD INFO: Loaded Texture res/archer.png: width 16, height 16, format GL_RGBA",
              }));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- texture ids and the information view

TEST_F(ModuleTest, TextureIdsOnlyForImagesAsDocumentsSpelledThem) {
    // Texture lookups only work after a successful load.
    ASSERT_EQ(LoadFiles(mtest::ValidModule()), std::nullopt) << m_log;
    const SpriteSheetDB& sheets = m_module->GetSpriteSheets();
    // The image as the soldier sheet's document spells it, matching the id of the sheet object
    // built on it.
    const u32 soldier = m_module->GetTextureID(mtest::SOLDIER_SHEET_IMAGE);
    EXPECT_NE(soldier, 0u);
    EXPECT_EQ(soldier, sheets.GetSheet(*sheets.FindIndex("SpriteSheets/soldier.json"))->GetID());
    // A leading "./" names the same file but a different string. Lookup goes by the exact text, so
    // both names give 0 and two warnings, one from the texture manager and one from the module.
    for (const std::string name : {"./res/soldier.png", "res/never_named.png"}) {
        LogCapture log;
        EXPECT_EQ(m_module->GetTextureID(name), 0u);
        EXPECT_EQ(log.Text(), "RENDER WARN: TextureManager: Texture " + name + " not found returning nullptr\n" +
                                  "MOD WARN: GetTextureID: Texture " + name + " not found, returning 0\n");
    }
}

// A GUI frame without a renderer, in which `body` draws into one window.
class GuiFrame {
public:
    // ImGui's NewFrame needs a display size and a built font atlas; asking for the atlas pixels
    // builds it, and a null ini file name keeps window settings off the disk.
    GuiFrame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~GuiFrame() { ImGui::DestroyContext(); }

    // The labels of `labels` whose tables `body` drew.
    std::vector<std::string> TablesDrawn(const std::function<void()>& body, const std::vector<std::string>& labels) {
        // The frame runs with no renderer behind it; Render only completes the frame's
        // bookkeeping.
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(700, 500));
        ImGui::Begin("Options");
        body();
        std::vector<ImGuiID> ids;
        // ImGui hashes each label with the current window's ID stack, so the ids are taken before
        // End while that window is current.
        for (const std::string& label : labels) ids.push_back(ImGui::GetID(label.c_str()));
        ImGui::End();
        ImGui::Render();
        std::vector<std::string> drawn;
        for (size_t i = 0; i < labels.size(); ++i)
            if (ImGui::TableFindByID(ids[i])) drawn.push_back(labels[i]);
        return drawn;
    }
};

// Listed in the order the information view draws them, which the expected list repeats.
const std::vector<std::string> TABLE_LABELS = {"Agents",        "Divisions", "SpriteSheets", "Textures",
                                               "Projectiles",   "MeleeWeapons", "RangedWeapons", "Maps",
                                               "Music Tracks", "Ambience Tracks", "Sounds"};

TEST_F(ModuleTest, InformationViewListsOnlyTablesThatHoldRecords) {
    GuiFrame gui;
    // A module never loaded holds no records, so even when opened it draws no tables.
    Module empty;
    const auto open = [](Module& m) {
        return [&m] {
            // Forces the next tree node or header open for this frame only.
            ImGui::SetNextItemOpen(true);
            m.DrawInfo();
        };
    };
    EXPECT_TRUE(gui.TablesDrawn(open(empty), TABLE_LABELS).empty());

    ModuleFiles files = mtest::ValidModule();
    ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
    // Without SetNextItemOpen the view starts closed and draws none of its tables.
    EXPECT_TRUE(gui.TablesDrawn([&] { m_module->DrawInfo(); }, TABLE_LABELS).empty()) << "closed at first";
    // With records of every kind loaded, every table appears in the expected order.
    EXPECT_EQ(gui.TablesDrawn(open(*m_module), TABLE_LABELS),
              (std::vector<std::string>{"Agents", "Divisions", "SpriteSheets", "Textures", "Projectiles", "MeleeWeapons",
                                        "RangedWeapons", "Maps", "Music Tracks", "Ambience Tracks", "Sounds"}));
}

}  // namespace
