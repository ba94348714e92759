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
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "support/GLContext.h"
#include "support/Occurrences.h"

namespace fs = std::filesystem;
using nlohmann::json;
using mtest::ModuleFiles;

namespace {

// ---------------------------------------------------------------- test set-up

class ModuleTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogCapture quiet;
        m_audio.Init();  // without a device the service still loads sounds and hands out ids
    }
    void TearDown() override {
        m_module.reset();  // its textures go while the context lives
        m_audio.Shutdown();
        GLContextTest::TearDown();
    }

    // Writes `files` into a fresh directory and loads it into a new module; the log is kept in m_log.
    std::optional<std::string> LoadFiles(const ModuleFiles& files) {
        if (m_module) mtest::ReleaseSounds(*m_module, m_audio);
        m_module.reset();
        m_dir = std::make_unique<mtest::ScratchModuleDir>();
        files.Write(m_dir->Path());
        m_module = std::make_unique<Module>();
        LogCapture log;
        std::optional<std::string> error = m_module->Load(m_dir->Path(), m_audio);
        m_log = log.Text();
        return error;
    }

    Audio m_audio;
    std::unique_ptr<mtest::ScratchModuleDir> m_dir;
    std::unique_ptr<Module> m_module;
    std::string m_log;
};

// ---------------------------------------------------------------- the valid module

TEST_F(ModuleTest, FixtureLoadsEveryRecordUnderItsKey) {
    const fs::path cwd = fs::current_path();
    ASSERT_EQ(LoadFiles(mtest::ValidModule()), std::nullopt) << m_log;
    EXPECT_EQ(fs::current_path(), cwd);
    const Module& m = *m_module;

    EXPECT_EQ(m.GetInfo().module_name, "Fixture");
    EXPECT_EQ(m.GetInfo().module_version, "0.3.1");
    EXPECT_EQ(m.GetInfo().game_target_version, "0.1.0");

    // Sprite sheets: the nested one keyed with its sub-directory; thumbnails as written.
    const SpriteSheetDB& sheets = m.GetSpriteSheets();
    ASSERT_EQ(sheets.Size(), 2u);
    const auto soldier = sheets.FindIndex("SpriteSheets/soldier.json");
    const auto archer = sheets.FindIndex("SpriteSheets/units/archer.json");
    ASSERT_TRUE(soldier && archer);
    EXPECT_EQ(sheets.GetSheet(*soldier)->GetColumnCount(), 4);
    EXPECT_EQ(sheets.GetAnimationRange(*soldier, Animation::DIE, Direction::UP).start, 12);
    ASSERT_TRUE(sheets.GetThumbnail(*soldier).has_value());
    EXPECT_EQ(sheets.GetThumbnail(*soldier)->len, 2);
    EXPECT_FALSE(sheets.GetThumbnail(*archer).has_value());

    // Weapons, read as written.
    ASSERT_EQ(m.GetMeleeWeapons().count("Items/MeleeWeapons/sword.json"), 1u);
    const component::MeleeWeapon& sword = m.GetMeleeWeapons().at("Items/MeleeWeapons/sword.json");
    EXPECT_EQ(sword.m_speed, 8);
    EXPECT_EQ(sword.m_cooldown, 12);
    EXPECT_FLOAT_EQ(sword.m_range, 1.1f);
    EXPECT_FLOAT_EQ(sword.m_damage, 12.5f);

    // Projectiles and ranged weapons: the weapon holds the projectile's index.
    const ProjectileTable& projectiles = m.GetProjectiles();
    ASSERT_EQ(projectiles.FindID("Items/Projectiles/arrow.json"), 0u);
    const ProjectileRecord arrow = projectiles.Get(0);
    EXPECT_EQ(arrow.name, "Arrow");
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
    const AgentBuilder& foot = m.GetAgents().at("Agents/soldier.json");
    EXPECT_TRUE(foot.m_has_position && foot.m_has_physics && foot.m_has_collider && foot.m_has_health &&
                foot.m_has_movement && foot.m_has_melee_weapon && foot.m_has_sprite && foot.m_has_ai);
    EXPECT_FALSE(foot.m_has_team);
    EXPECT_EQ(foot.m_position, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(foot.m_mass, 1.5f);
    EXPECT_EQ(foot.m_velocity, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(foot.m_collider_radius, 0.3f);
    EXPECT_FALSE(foot.m_collider_static);
    EXPECT_EQ(foot.m_hp, 100);
    EXPECT_FLOAT_EQ(foot.m_max_speed, 1.6f);
    EXPECT_FLOAT_EQ(foot.m_slowing_distance, 1.0f);
    EXPECT_EQ(foot.m_melee_weapon.m_speed, sword.m_speed);
    EXPECT_EQ(foot.m_melee_weapon.m_cooldown, sword.m_cooldown);
    EXPECT_FLOAT_EQ(foot.m_melee_weapon.m_damage, sword.m_damage);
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
    EXPECT_FLOAT_EQ(shooter.GetRangedWeaponRange(), 40.0f);
    EXPECT_EQ(shooter.m_sprite_sheet_index, *archer);

    // The map: settings as written, the four tilesets one cached sheet with its grid.
    ASSERT_EQ(m.GetProceduralMaps().count("Maps/Procedural/Forest.json"), 1u);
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
    for (const auto* sheet : {&forest.GetTileDecorationsSheet(), &forest.GetObjectDecorationsSheet(),
                              &forest.GetObstaclesSheet()})
        EXPECT_EQ(*sheet, forest.GetTilesSheet());

    // Divisions, keyed like every record; the key is also the identifier their divisions carry. Each
    // holds its own copy of its agent, the module's sound ids, and the machine its type asks for: archers
    // keep the distance their soldier's bow reaches.
    ASSERT_EQ(m.GetDivisions().count("Divisions/soldiers.json"), 1u);
    ASSERT_EQ(m.GetDivisions().count("Divisions/archers.json"), 1u);
    const DivisionBuilder& soldiers = m.GetDivisions().at("Divisions/soldiers.json");
    EXPECT_EQ(soldiers.GetID(), "Divisions/soldiers.json");
    EXPECT_EQ(soldiers.GetName(), "Soldiers");
    EXPECT_EQ(soldiers.GetType(), DivisionType::INFANTRY);
    EXPECT_EQ(soldiers.GetSize(), 12);
    EXPECT_FLOAT_EQ(soldiers.GetSeparation(), 1.5f);
    EXPECT_EQ(soldiers.GetMaxFiles(), 6);
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI>(soldiers.GetAI()));
    EXPECT_EQ(soldiers.GetMarchSound(), m.GetSounds().at("Audio/march.wav"));
    EXPECT_EQ(soldiers.GetCombatSound(), m.GetSounds().at("Audio/combat.wav"));
    EXPECT_NE(soldiers.GetMarchSound(), soldiers.GetCombatSound());
    EXPECT_EQ(soldiers.GetAgentBuilder().m_hp, foot.m_hp);
    EXPECT_EQ(soldiers.GetAgentBuilder().m_sprite_sheet, foot.m_sprite_sheet);
    const DivisionBuilder& archers = m.GetDivisions().at("Divisions/archers.json");
    EXPECT_EQ(archers.GetID(), "Divisions/archers.json");
    EXPECT_EQ(archers.GetType(), DivisionType::ARCHERS);
    EXPECT_EQ(archers.GetSize(), 8);
    ASSERT_TRUE(std::holds_alternative<DivisionArcherAI>(archers.GetAI()));
    EXPECT_FLOAT_EQ(std::get<DivisionArcherAI>(archers.GetAI()).m_range, 40.0f);
    EXPECT_TRUE(archers.GetAgentBuilder().m_has_ranged_weapon);
    // What they build has its own copies of the two sounds.
    {
        ecs::registry reg;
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
        EXPECT_EQ(m_audio.GetSoundCount(), sounds_before + 4u);
        for (ecs::entity d : {built_soldiers, built_archers}) {
            m_audio.FreeSound(reg.get<DivisionSounds>(d).m_march_sound);
            m_audio.FreeSound(reg.get<DivisionSounds>(d).m_combat_sound);
        }
    }

    // Sounds: music shared by playlists and event tracks, loaded once per file.
    EXPECT_EQ(m.GetSounds().size(), 2u);
    EXPECT_EQ(m.GetMusicTracks().size(), 3u);  // menu, battle, horn
    EXPECT_EQ(m.GetAmbienceTracks().size(), 1u);
    const ActivitySounds& menu = m.GetActivitySounds().at("main_menu");
    const ActivitySounds& battle = m.GetActivitySounds().at("field_battle");
    const u32 menu_track = m.GetMusicTracks().at("Audio/menu.wav");
    EXPECT_EQ(menu.music_playlist.m_tracks, std::vector<u32>{menu_track});
    EXPECT_EQ(battle.music_playlist.m_tracks,
              (std::vector<u32>{m.GetMusicTracks().at("Audio/battle.wav"), menu_track}));
    EXPECT_EQ(battle.event_tracks.at("defeat_track"), m.GetMusicTracks().at("Audio/battle.wav"));
    EXPECT_EQ(menu.event_tracks.at("start_field_battle_horn"), battle.event_tracks.at("victory_track"));
    EXPECT_EQ(battle.ambience_sounds.at("default"), m.GetAmbienceTracks().at("Audio/wind.wav"));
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
    const float default_range = AgentBuilder().GetRangedWeaponRange();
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
        files.Patch("Divisions/archers.json", "/type", c.type);
        files.Patch("Divisions/archers.json", "/agent", c.agent);
        ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
        const DivisionBuilder& division = m_module->GetDivisions().at("Divisions/archers.json");
        EXPECT_EQ(division.GetType(), c.expected_type);
        const auto* archer = std::get_if<DivisionArcherAI>(&division.GetAI());
        ASSERT_EQ(archer != nullptr, c.archer_range.has_value());
        if (archer) {
            EXPECT_FLOAT_EQ(archer->m_range, *c.archer_range);
        }
    }
}

TEST_F(ModuleTest, WalkSkipsWhatIsNotADocumentAndEntersDirectoriesNamedJson) {
    ModuleFiles files = mtest::ValidModule();
    files.files["Items/MeleeWeapons/axe.JSON"] = "not json at all";
    files.files["Items/MeleeWeapons/notes.txt"] = "{";
    files.files["Items/MeleeWeapons/.json"] = "{";  // a hidden file without an extension
    files.SetDoc("Items/MeleeWeapons/old.json/axe.json", {{"speed", 4}, {"cooldown", 4}, {"range", 1}, {"damage", 1}});
    files.directories.insert("Items/MeleeWeapons/empty");
    ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
    std::vector<std::string> keys;
    for (const auto& [key, weapon] : m_module->GetMeleeWeapons()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Items/MeleeWeapons/old.json/axe.json", "Items/MeleeWeapons/sword.json"}));
}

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
    const char* name;
    std::function<void(ModuleFiles&)> change;
    std::optional<std::string> expected;  // the whole error text; nothing for a load that succeeds
};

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

std::function<void(ModuleFiles&)> Patch(std::string path, std::string pointer, json value) {
    return [=](ModuleFiles& f) { f.Patch(path, pointer, value); };
}
std::function<void(ModuleFiles&)> Erase(std::string path, std::string pointer) {
    return [=](ModuleFiles& f) { f.Erase(path, pointer); };
}
std::function<void(ModuleFiles&)> Text(std::string path, std::string bytes) {
    return [=](ModuleFiles& f) {
        f.Remove(path);  // also a whole directory of that name
        f.files[path] = bytes;
    };
}
std::function<void(ModuleFiles&)> Remove(std::string path) {
    return [=](ModuleFiles& f) { f.Remove(path); };
}
std::function<void(ModuleFiles&)> Directory(std::string path) {
    return [=](ModuleFiles& f) {
        f.Remove(path);
        f.directories.insert(path);
    };
}

const char* const UNEXPECTED_END =
    "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - "
    "unexpected end of input; expected string literal";

const std::vector<Mutation>& Mutations() {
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
        {"sheet image missing", Remove(mtest::SOLDIER_SHEET_IMAGE), "Loading SpriteSheet SpriteSheets/soldier.json"},
        {"nested sheet image not an image", Text("res/archer.png", "GIF89a"),
         "Loading SpriteSheet SpriteSheets/units/archer.json"},
        {"sheet image absolute", Patch(SOLDIER_SHEET, "/sheet", "/etc/passwd"),
         "Parsing SpriteSheets/soldier.json: path outside module: /etc/passwd"},
        {"sheet image above the module", Patch(SOLDIER_SHEET, "/sheet", "res/../../outside.png"),
         "Parsing SpriteSheets/soldier.json: path outside module: res/../../outside.png"},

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

        // melee weapons
        {"melee weapons missing", Remove("Items/MeleeWeapons"), "Items/MeleeWeapons is not a directory\n"},
        {"melee weapon an array", Text(SWORD, "[8, 12, 1.1, 12.5]"),
         "Parsing Items/MeleeWeapons/sword.json: missing required field: /speed"},
        {"melee speed as text", Patch(SWORD, "/speed", "fast"),
         "Parsing Items/MeleeWeapons/sword.json: /speed: expected a number"},
        {"melee speed negative", Patch(SWORD, "/speed", -2.5),
         "Parsing Items/MeleeWeapons/sword.json: /speed: must be at least 0"},
        {"melee cooldown 1e12", Patch(SWORD, "/cooldown", 1e12),
         "Parsing Items/MeleeWeapons/sword.json: /cooldown: value out of range"},
        {"melee damage beyond a float", Patch(SWORD, "/damage", 1e39),
         "Parsing Items/MeleeWeapons/sword.json: /damage: value out of range"},
        {"melee range null", Patch(SWORD, "/range", nullptr),
         "Parsing Items/MeleeWeapons/sword.json: /range: expected a number"},
        {"nested melee weapon broken", Text("Items/MeleeWeapons/old/axe.json", "{\"speed\": 4}"),
         "Parsing Items/MeleeWeapons/old/axe.json: missing required field: /cooldown"},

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
         "Parsing Items/RangedWeapons/bow.json: /cooldown: must be at least 0"},

        // agents
        {"agents missing", Remove("Agents"), "Agents is not a directory\n"},
        {"agent without components", Text(SOLDIER, "{}"), "Parsing Agents/soldier.json: missing required field: /components"},
        {"agent without slowing distance", Erase(SOLDIER, "/components/movement/slowing_distance"),
         "Parsing Agents/soldier.json: missing required field: /components/movement/slowing_distance"},
        {"agent unknown melee weapon", Patch(SOLDIER, "/components/melee_weapon", "Items/MeleeWeapons/axe.json"),
         "Parsing Agents/soldier.json: MeleeWeapon Items/MeleeWeapons/axe.json not found."},
        {"agent unknown melee weapon and sheet",
         [](ModuleFiles& f) {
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
         "Parsing Agents/soldier.json: /components/physics/mass: must be greater than 0"},
        {"agent hp beyond 32 bits", Patch(SOLDIER, "/components/health/hp", 3e9),
         "Parsing Agents/soldier.json: /components/health/hp: value out of range"},

        // divisions
        {"divisions missing", Remove("Divisions"), "Divisions is not a directory\n"},
        {"division without combat sound", Erase(SOLDIERS, "/sounds/combat"),
         "Parsing Divisions/soldiers.json: missing required field: /sounds/combat"},
        {"division type a number", Patch(SOLDIERS, "/type", 0), "Parsing Divisions/soldiers.json: /type: expected a string"},
        {"division type in lower case", Patch(ARCHERS, "/type", "archers"), std::nullopt},
        {"division of no soldiers", Patch(SOLDIERS, "/size", 0), std::nullopt},
        {"division size negative", Patch(SOLDIERS, "/size", -1),
         "Parsing Divisions/soldiers.json: /size: must be between 0 and 1048574"},
        {"division separation 0", Patch(SOLDIERS, "/separation", 0),
         "Parsing Divisions/soldiers.json: /separation: must be greater than 0"},
        {"division separation negative", Patch(SOLDIERS, "/separation", -1.5),
         "Parsing Divisions/soldiers.json: /separation: must be greater than 0"},
        {"division unknown agent", Patch(SOLDIERS, "/agent", "Agents/nope.json"),
         "Loading Division Divisions/soldiers.json: could not find Agents/nope.json"},
        {"division agent without its sub-directory", Patch(ARCHERS, "/agent", "Agents/archer.json"),
         "Loading Division Divisions/archers.json: could not find Agents/archer.json"},
        {"division unknown sounds",
         [](ModuleFiles& f) {
             f.Patch(SOLDIERS, "/sounds/combat", "Audio/nope.wav");
             f.Patch(SOLDIERS, "/sounds/march", "Audio/nope_either.wav");
         },
         "Loading Division Divisions/soldiers.json: could not find sound Audio/nope_either.wav"},
        {"division combat sound not listed", Patch(SOLDIERS, "/sounds/combat", "Audio/wind.wav"),
         "Loading Division Divisions/soldiers.json: could not find sound Audio/wind.wav"},
        {"division sound listed but not a sound",
         [](ModuleFiles& f) {
             f.files["Audio/broken.wav"] = "RIFF";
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
        {"obstacles beyond tree ids", Patch(FOREST, "/obstacle_cnt", 1048575),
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
    };
    return cases;
}

TEST_F(ModuleTest, EachChangeFailsWithItsText) {
    const fs::path cwd = fs::current_path();
    for (const Mutation& m : Mutations()) {
        SCOPED_TRACE(m.name);
        ModuleFiles files = mtest::ValidModule();
        m.change(files);
        EXPECT_EQ(LoadFiles(files), m.expected) << m_log;
        EXPECT_EQ(fs::current_path(), cwd);
        EXPECT_NE(m_log.find("MOD INFO: Reverted current path to " + cwd.string() + "\n"), std::string::npos);
    }
}

// ---------------------------------------------------------------- changes that load

// Documents a modder may well write that are no error: each loads, and the module shows what it made of
// them.
struct Accepted {
    const char* name;
    std::function<void(ModuleFiles&)> change;
    std::function<void(const Module&, const std::string& log)> check;
};

const std::vector<Accepted>& AcceptedChanges() {
    static const std::vector<Accepted> cases = {
        {"the same ambience in two activities",
         Patch(ACTIVITY, "/main_menu/ambience_sounds", {{"default", "Audio/wind.wav"}}),
         [](const Module& m, const std::string& log) {
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loading ambience sound Audio/wind.wav\n"), 1u);
             EXPECT_EQ(m.GetActivitySounds().at("main_menu").ambience_sounds.at("default"),
                       m.GetActivitySounds().at("field_battle").ambience_sounds.at("default"));
         }},
        {"a playlist whose only track fails to load",
         [](ModuleFiles& f) {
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
             const ActivitySounds& credits = m.GetActivitySounds().at("credits");
             EXPECT_TRUE(credits.music_playlist.m_tracks.empty());
             EXPECT_TRUE(credits.event_tracks.empty());
             EXPECT_EQ(credits.ambience_sounds.at("night"), m.GetAmbienceTracks().at("Audio/wind.wav"));
             EXPECT_NE(log.find("MOD INFO: Loading sounds for activity: credits\n"), std::string::npos);
         }},
        {"a single path and null in place of lists",
         [](ModuleFiles& f) {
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
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loaded sound: Audio/march.wav\n"), 2u);
             EXPECT_EQ(m.GetSounds().size(), 2u);
         }},
        {"two projectiles on one image and two bows on one projectile",
         [](ModuleFiles& f) {
             json bolt = f.Doc(ARROW);
             bolt["name"] = "Bolt";
             f.SetDoc("Items/Projectiles/bolt.json", bolt);
             f.SetDoc("Items/RangedWeapons/longbow.json", f.Doc(BOW));
         },
         [](const Module& m, const std::string& log) {
             EXPECT_EQ(Occurrences(log, "MOD INFO: Loaded Texture res/arrow.png:"), 1u);
             const ProjectileTable& p = m.GetProjectiles();
             EXPECT_EQ(p.Get(*p.FindID(ARROW)).texture, p.Get(*p.FindID("Items/Projectiles/bolt.json")).texture);
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_projectile,
                       m.GetRangedWeapons().at("Items/RangedWeapons/longbow.json").m_projectile);
         }},
        {"numbers written as reals and booleans, and an extra key",
         [](ModuleFiles& f) {
             f.Patch(SWORD, "/speed", 12.9);
             f.Patch(SWORD, "/damage", true);
             f.Patch(SWORD, "/comment", "sharp");
             f.Patch(BOW, "/ammo", 65536 + 7);
             f.Patch(BOW, "/cooldown", false);
         },
         [](const Module& m, const std::string&) {
             EXPECT_EQ(m.GetMeleeWeapons().at(SWORD).m_speed, 12);
             EXPECT_FLOAT_EQ(m.GetMeleeWeapons().at(SWORD).m_damage, 1.0f);
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_ammo, 7);
             EXPECT_EQ(m.GetRangedWeapons().at(BOW).m_cooldown, 0);
         }},
        {"a tileset on a sprite sheet's image takes the sheet's grid",
         Patch(FOREST, "/tilesets/obstacles", {{"sheet", mtest::SOLDIER_SHEET_IMAGE}, {"cols", 2}, {"rows", 1}}),
         [](const Module& m, const std::string&) {
             const SpriteSheetDB& sheets = m.GetSpriteSheets();
             const auto& obstacles = m.GetProceduralMaps().at(FOREST).GetObstaclesSheet();
             EXPECT_EQ(obstacles, sheets.GetSheet(*sheets.FindIndex(SOLDIER_SHEET)));
             EXPECT_EQ(obstacles->GetColumnCount(), 4);
         }},
        {"an empty kind directory",
         [](ModuleFiles& f) {
             f.Remove("Maps/Procedural");
             f.directories.insert("Maps/Procedural");
         },
         [](const Module& m, const std::string&) { EXPECT_TRUE(m.GetProceduralMaps().empty()); }},
    };
    return cases;
}

TEST_F(ModuleTest, AcceptedChangesLoadAsWritten) {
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
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST_F(ModuleTest, FailedLoadLogsWhatRanAndRevertsTheDirectory) {
    ModuleFiles files = mtest::ValidModule();
    files.Remove("Items/MeleeWeapons");
    const fs::path cwd = fs::current_path();
    ASSERT_EQ(LoadFiles(files), "Items/MeleeWeapons is not a directory\n");

    // Sheets come in the file system's order, each followed by its image's line: those lines are
    // compared as a set, standing in the sequence as one "<sheets>" entry. GL ids are left out.
    std::vector<std::string> sequence;
    std::multiset<std::string> sheet_lines;
    bool in_sheets = false;
    for (std::string line : LinesStartingWith(m_log, "MOD ")) {
        const bool sheet = line.rfind("MOD INFO: Loading SpriteSheet: ", 0) == 0;
        const bool texture = line.rfind("MOD INFO: Loaded Texture ", 0) == 0;
        if (texture) line = line.substr(0, line.find(", OpenGL id"));
        in_sheets = sheet || (in_sheets && texture);
        if (!in_sheets) {
            sequence.push_back(line);
            continue;
        }
        if (sheet_lines.empty()) sequence.push_back("<sheets>");
        sheet_lines.insert(line);
    }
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
    ASSERT_EQ(LoadFiles(mtest::ValidModule()), std::nullopt) << m_log;
    const SpriteSheetDB& sheets = m_module->GetSpriteSheets();
    const u32 soldier = m_module->GetTextureID(mtest::SOLDIER_SHEET_IMAGE);
    EXPECT_NE(soldier, 0u);
    EXPECT_EQ(soldier, sheets.GetSheet(*sheets.FindIndex("SpriteSheets/soldier.json"))->GetID());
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
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(700, 500));
        ImGui::Begin("Options");
        body();
        std::vector<ImGuiID> ids;
        for (const std::string& label : labels) ids.push_back(ImGui::GetID(label.c_str()));
        ImGui::End();
        ImGui::Render();
        std::vector<std::string> drawn;
        for (size_t i = 0; i < labels.size(); ++i)
            if (ImGui::TableFindByID(ids[i])) drawn.push_back(labels[i]);
        return drawn;
    }
};

const std::vector<std::string> TABLE_LABELS = {"Agents",        "Divisions", "SpriteSheets", "Textures",
                                               "Projectiles",   "MeleeWeapons", "RangedWeapons", "Maps",
                                               "Music Tracks", "Ambience Tracks", "Sounds"};

TEST_F(ModuleTest, InformationViewListsOnlyTablesThatHoldRecords) {
    GuiFrame gui;
    Module empty;
    const auto open = [](Module& m) {
        return [&m] {
            ImGui::SetNextItemOpen(true);
            m.DrawInfo();
        };
    };
    EXPECT_TRUE(gui.TablesDrawn(open(empty), TABLE_LABELS).empty());

    ModuleFiles files = mtest::ValidModule();
    ASSERT_EQ(LoadFiles(files), std::nullopt) << m_log;
    EXPECT_TRUE(gui.TablesDrawn([&] { m_module->DrawInfo(); }, TABLE_LABELS).empty()) << "closed at first";
    EXPECT_EQ(gui.TablesDrawn(open(*m_module), TABLE_LABELS),
              (std::vector<std::string>{"Agents", "Divisions", "SpriteSheets", "Textures", "Projectiles", "MeleeWeapons",
                                        "RangedWeapons", "Maps", "Music Tracks", "Ambience Tracks", "Sounds"}));
}

}  // namespace
