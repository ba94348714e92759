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

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/ModuleFixture.h"
#include "support/GLContext.h"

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
    std::string expected;  // the whole error text
};

const std::string SOLDIER_SHEET = "SpriteSheets/soldier.json";
const std::string ACTIVITY = "Audio/activity_sounds.json";
const std::string SWORD = "Items/MeleeWeapons/sword.json";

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

    // Sheets come in the file system's order, each followed by its image's line (whose GL id varies):
    // those lines are compared as a set, standing in the sequence as one "<sheets>" entry.
    std::vector<std::string> sequence;
    std::multiset<std::string> sheet_lines;
    for (const std::string& line : LinesStartingWith(m_log, "MOD ")) {
        const bool sheet = line.rfind("MOD INFO: Loading SpriteSheet: ", 0) == 0;
        const bool texture = line.rfind("MOD INFO: Loaded Texture ", 0) == 0;
        if (!sheet && !texture) {
            sequence.push_back(line);
            continue;
        }
        if (sheet_lines.empty()) sequence.push_back("<sheets>");
        sheet_lines.insert(texture ? line.substr(0, line.find(", OpenGL id")) : line);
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
              (std::vector<std::string>{"SpriteSheets", "Textures", "MeleeWeapons", "Music Tracks",
                                        "Ambience Tracks", "Sounds"}));
}

}  // namespace
