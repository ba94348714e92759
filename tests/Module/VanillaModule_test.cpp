// Checks the shipped module "Modules/Vanilla" as data: every document has the fields its loader requires,
// with the right JSON types; every reference names a record or file that exists inside the module; images
// decode and agree with their grids, and no soldier is cut off by its frame; sounds decode, and the battle
// loops are long and evenly loud; and the numbers stay inside what the simulation can take (entity
// indices, obstacle ids, attack timing). It reads the files directly, so it guards the content
// independently of the loader.
//
// The last section loads it through the game's own loader.
//
// Sections: reading the module | documents and references | images | sounds | numbers the game relies on |
// the game's load
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "support/GLContext.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ---------------------------------------------------------------- reading the module

const fs::path kModule = fs::path(QM_SOURCE_DIR) / "Modules" / "Vanilla";

json ReadJson(const std::string& rel) {
    std::ifstream in(kModule / rel);
    if (!in) throw std::runtime_error("cannot open " + rel);
    return json::parse(in);  // no comments, nothing after the value
}

// Documents of one kind directory, keyed as the game keys them (module-relative, "/" separators).
std::map<std::string, json> ReadKind(const std::string& dir) {
    std::map<std::string, json> docs;
    for (const auto& entry : fs::recursive_directory_iterator(kModule / dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::string key = fs::relative(entry.path(), kModule).generic_string();
        docs[key] = ReadJson(key);
    }
    return docs;
}

// A path a document names: relative, without "..", and a regular file inside the module.
::testing::AssertionResult IsModuleFile(const std::string& rel) {
    fs::path p(rel);
    if (rel.empty() || p.is_absolute()) return ::testing::AssertionFailure() << rel << " is not relative";
    for (const auto& part : p)
        if (part == "..") return ::testing::AssertionFailure() << rel << " climbs out of the module";
    if (rel.find('\\') != std::string::npos) return ::testing::AssertionFailure() << rel << " uses backslashes";
    if (!fs::is_regular_file(kModule / p)) return ::testing::AssertionFailure() << rel << " is missing";
    return ::testing::AssertionSuccess();
}

enum class Kind { String, Number, Boolean, Object, Array };

bool HasType(const json& v, Kind kind) {
    switch (kind) {
        case Kind::String: return v.is_string();
        case Kind::Number: return v.is_number();  // booleans would read as numbers too, but we never write them
        case Kind::Boolean: return v.is_boolean();
        case Kind::Object: return v.is_object();
        case Kind::Array: return v.is_array();
    }
    return false;
}

using FieldList = std::vector<std::pair<std::string, Kind>>;

void ExpectFields(const std::string& key, const json& doc, const FieldList& fields) {
    for (const auto& [pointer, kind] : fields) {
        json::json_pointer ptr(pointer);
        ASSERT_TRUE(doc.contains(ptr)) << key << ": missing " << pointer;
        EXPECT_TRUE(HasType(doc.at(ptr), kind)) << key << ": wrong type at " << pointer;
    }
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface LoadRgba(const std::string& rel) {
    Surface raw(IMG_Load((kModule / rel).string().c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Alpha values of a decoded RGBA32 image that are neither fully clear nor fully opaque.
int PartialAlphaPixels(SDL_Surface* s) {
    int partial = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint8 a = row[x * 4 + 3];
            if (a != 0 && a != 255) ++partial;
        }
    }
    return partial;
}

const std::vector<std::string> kAnimations = {"IDLE", "WALK", "ATTACK", "DIE"};
const std::vector<std::string> kDirections = {"RIGHT", "LEFT", "DOWN", "UP"};

// The divisions that the "Stress test" and "1v1" debug battles name.
const std::vector<std::string> kDebugBattleDivisions = {
    "Divisions/bears.json", "Divisions/goblin_slingers.json", "Divisions/goblin.json",
    "Divisions/guard_archers.json", "Divisions/human_archers.json", "Divisions/human_spearman.json",
    "Divisions/human_swordsman.json", "Divisions/human_two_handed.json", "Divisions/knight.json",
    "Divisions/orc_archer.json", "Divisions/orc_champion.json", "Divisions/orc_soldier_unarmored.json",
    "Divisions/orc_soldier.json", "Divisions/orc.json", "Divisions/swordsman.json", "Divisions/wolfs.json",
    "Divisions/zombie.json"};

class VanillaModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sheets = ReadKind("SpriteSheets");
        projectiles = ReadKind("Items/Projectiles");
        melee = ReadKind("Items/MeleeWeapons");
        ranged = ReadKind("Items/RangedWeapons");
        agents = ReadKind("Agents");
        divisions = ReadKind("Divisions");
        maps = ReadKind("Maps/Procedural");
        activity_sounds = ReadJson("Audio/activity_sounds.json");
        sounds = ReadJson("Audio/sounds.json");
    }
    static inline std::map<std::string, json> sheets, projectiles, melee, ranged, agents, divisions, maps;
    static inline json activity_sounds, sounds;
};

// ---------------------------------------------------------------- documents and references

TEST_F(VanillaModule, ModuleInfoNamesTheModule) {
    json info = ReadJson("module_info.json");
    ExpectFields("module_info.json", info, {{"/module_name", Kind::String}, {"/module_version", Kind::String},
                                            {"/game_target_version", Kind::String}});
}

TEST_F(VanillaModule, ItemDocumentsHaveTheirFieldsAndResolve) {
    ASSERT_FALSE(projectiles.empty());
    for (const auto& [key, doc] : projectiles) {
        ExpectFields(key, doc, {{"/name", Kind::String}, {"/texture", Kind::String}, {"/scale/x", Kind::Number},
                                {"/scale/y", Kind::Number}, {"/weight", Kind::Number}, {"/pierce", Kind::Boolean},
                                {"/draw_landed", Kind::Boolean}});
        EXPECT_TRUE(IsModuleFile(doc["texture"]));
    }
    ASSERT_FALSE(melee.empty());
    for (const auto& [key, doc] : melee)
        ExpectFields(key, doc, {{"/speed", Kind::Number}, {"/cooldown", Kind::Number}, {"/range", Kind::Number},
                                {"/damage", Kind::Number}});
    ASSERT_FALSE(ranged.empty());
    for (const auto& [key, doc] : ranged) {
        ExpectFields(key, doc, {{"/speed", Kind::Number}, {"/cooldown", Kind::Number}, {"/range", Kind::Number},
                                {"/accuracy", Kind::Number}, {"/projectile", Kind::String},
                                {"/projectile_speed", Kind::Number}, {"/ammo", Kind::Number}});
        EXPECT_TRUE(projectiles.count(doc["projectile"])) << key << " names " << doc["projectile"];
    }
}

TEST_F(VanillaModule, AgentDocumentsHaveTheirFieldsAndResolve) {
    ASSERT_EQ(agents.size(), 17u);
    for (const auto& [key, doc] : agents) {
        ExpectFields(key, doc, {{"/components", Kind::Object}, {"/components/position", Kind::Object},
                                {"/components/physics/mass", Kind::Number},
                                {"/components/circle_collider/radius", Kind::Number},
                                {"/components/health/hp", Kind::Number},
                                {"/components/movement/max_speed", Kind::Number},
                                {"/components/movement/slowing_distance", Kind::Number},
                                {"/components/melee_weapon", Kind::String},
                                {"/components/sprite/sheet", Kind::String},
                                {"/components/sprite/offset/x", Kind::Number},
                                {"/components/sprite/offset/y", Kind::Number},
                                {"/components/sprite/animation_speed", Kind::Number},
                                {"/components/sprite/scale", Kind::Number}});
        const json& c = doc["components"];
        EXPECT_TRUE(melee.count(c["melee_weapon"])) << key;
        EXPECT_TRUE(sheets.count(c["sprite"]["sheet"])) << key;
        if (c.contains("ranged_weapon")) {
            EXPECT_TRUE(ranged.count(c["ranged_weapon"])) << key;
        }
    }
}

TEST_F(VanillaModule, DivisionDocumentsHaveTheirFieldsAndResolve) {
    std::set<std::string> listed;
    ASSERT_TRUE(sounds.is_array());
    for (const auto& s : sounds) {
        ASSERT_TRUE(s.is_string());
        listed.insert(s.get<std::string>());
        EXPECT_TRUE(IsModuleFile(s));
    }
    for (const auto& key : kDebugBattleDivisions) EXPECT_TRUE(divisions.count(key)) << key;
    EXPECT_EQ(divisions.size(), kDebugBattleDivisions.size());
    for (const auto& [key, doc] : divisions) {
        ExpectFields(key, doc, {{"/name", Kind::String}, {"/type", Kind::String}, {"/size", Kind::Number},
                                {"/separation", Kind::Number}, {"/max_files", Kind::Number},
                                {"/agent", Kind::String}, {"/sounds/march", Kind::String},
                                {"/sounds/combat", Kind::String}});
        EXPECT_TRUE(agents.count(doc["agent"])) << key;
        EXPECT_TRUE(listed.count(doc["sounds"]["march"])) << key;
        EXPECT_TRUE(listed.count(doc["sounds"]["combat"])) << key;
        const std::string type = doc["type"];
        EXPECT_TRUE(type == "INFANTRY" || type == "ARCHERS") << key << ": " << type;
        // An archer division's machine takes its range from the agent's ranged weapon.
        if (type == "ARCHERS") {
            EXPECT_TRUE(agents.at(doc["agent"])["components"].contains("ranged_weapon")) << key;
        }
    }
}

TEST_F(VanillaModule, ForestMapHasItsSettings) {
    ASSERT_TRUE(maps.count("Maps/Procedural/Forest.json"));
    for (const auto& [key, doc] : maps) {
        ExpectFields(key, doc, {{"/name", Kind::String}, {"/origin/x", Kind::Number}, {"/origin/y", Kind::Number},
                                {"/width", Kind::Number}, {"/height", Kind::Number},
                                {"/decoration_tile_cnt", Kind::Number}, {"/decoration_object_cnt", Kind::Number},
                                {"/obstacle_cnt", Kind::Number}, {"/perlin_noise/seed", Kind::Number},
                                {"/perlin_noise/octaves", Kind::Number}, {"/perlin_noise/frequency", Kind::Number}});
        for (const char* set : {"tiles", "tile_decorations", "object_decorations", "obstacles"}) {
            const json& t = doc["tilesets"][set];
            ExpectFields(key + " " + set, t, {{"/sheet", Kind::String}, {"/cols", Kind::Number},
                                              {"/rows", Kind::Number}});
            EXPECT_TRUE(IsModuleFile(t["sheet"]));
        }
        EXPECT_GE(doc["width"].get<int>(), 1);
        EXPECT_GE(doc["height"].get<int>(), 1);
        EXPECT_GE(doc["perlin_noise"]["octaves"].get<int>(), 1);
        EXPECT_GE(doc["decoration_tile_cnt"].get<int>(), 0);
        EXPECT_GE(doc["decoration_object_cnt"].get<int>(), 0);
        // Obstacle ids share the kd-tree's 20 bits, whose all-ones value marks an empty node.
        EXPECT_GE(doc["obstacle_cnt"].get<int>(), 0);
        EXPECT_LT(doc["obstacle_cnt"].get<int>(), 1048575);
    }
}

TEST_F(VanillaModule, ActivitySoundsCoverTheMenuAndTheBattle) {
    struct Need {
        const char* activity;
        std::vector<const char*> events;
        std::vector<const char*> ambience;
    };
    const std::vector<Need> needs = {{"main_menu", {"start_field_battle_horn"}, {}},
                                     {"field_battle", {"victory_track", "defeat_track"}, {"default"}}};
    for (const auto& need : needs) {
        ASSERT_TRUE(activity_sounds.contains(need.activity)) << need.activity;
        const json& a = activity_sounds[need.activity];
        ASSERT_TRUE(a["music_playlist"].is_array());
        EXPECT_GE(a["music_playlist"].size(), 2u) << need.activity;
        for (const auto& track : a["music_playlist"]) EXPECT_TRUE(IsModuleFile(track));
        for (const char* e : need.events) {
            ASSERT_TRUE(a["event_tracks"].contains(e)) << need.activity << " " << e;
            EXPECT_TRUE(IsModuleFile(a["event_tracks"][e]));
        }
        for (const char* name : need.ambience) {
            ASSERT_TRUE(a.contains("ambience_sounds") && a["ambience_sounds"].contains(name)) << name;
            EXPECT_TRUE(IsModuleFile(a["ambience_sounds"][name]));
        }
    }
}

// ---------------------------------------------------------------- images

TEST_F(VanillaModule, SpriteSheetsCutTheirImagesIntoWholeFrames) {
    ASSERT_TRUE(sheets.count("SpriteSheets/white.json"));
    for (const auto& [key, doc] : sheets) {
        ExpectFields(key, doc, {{"/sheet", Kind::String}, {"/cols", Kind::Number}, {"/rows", Kind::Number},
                                {"/animations", Kind::Object}});
        ASSERT_TRUE(IsModuleFile(doc["sheet"]));
        Surface img = LoadRgba(doc["sheet"]);
        ASSERT_TRUE(img) << key << ": " << IMG_GetError();
        const int cols = doc["cols"], rows = doc["rows"];
        ASSERT_GE(cols, 1);
        ASSERT_GE(rows, 1);
        EXPECT_EQ(img->w % cols, 0) << key;
        EXPECT_EQ(img->h % rows, 0) << key;
        EXPECT_EQ(PartialAlphaPixels(img.get()), 0) << key << ": alpha must be all or nothing";
        const int frames = cols * rows;
        for (const auto& anim : kAnimations)
            for (const auto& dir : kDirections) {
                const json& r = doc["animations"][anim][dir];
                ASSERT_TRUE(r.is_object()) << key << " " << anim << " " << dir;
                const int start = r["start"], length = r["length"];
                EXPECT_GE(length, 1) << key << " " << anim << " " << dir;
                EXPECT_GE(start, 0);
                EXPECT_LE(start + length, frames) << key << " " << anim << " " << dir;
            }
        if (doc.contains("thumbnail")) {
            const json& t = doc["thumbnail"];
            ExpectFields(key, t, {{"/padding", Kind::Number}, {"/start", Kind::Number}, {"/len", Kind::Number}});
            EXPECT_GE(t["len"].get<int>(), 1);
            EXPECT_LE(t["start"].get<int>() + t["len"].get<int>(), frames);
            EXPECT_LT(2 * t["padding"].get<int>(), std::min(img->w / cols, img->h / rows));
        }
    }
}

TEST_F(VanillaModule, WhiteTextureIsOpaqueWhiteAndNamedByADocument) {
    EXPECT_EQ(sheets.at("SpriteSheets/white.json")["sheet"], "res/textures/white.png");
    Surface img = LoadRgba("res/textures/white.png");
    ASSERT_TRUE(img);
    const auto* px = static_cast<const Uint8*>(img->pixels);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(px[c], 255);
}

TEST_F(VanillaModule, AgentSpritesAreDrawnAtSixteenPixelsAUnit) {
    for (const auto& [key, doc] : agents) {
        const json& sprite = doc["components"]["sprite"];
        const json& sheet = sheets.at(sprite["sheet"]);
        Surface img = LoadRgba(sheet["sheet"]);
        ASSERT_TRUE(img);
        const int cell_h = img->h / sheet["rows"].get<int>();
        EXPECT_FLOAT_EQ(sprite["scale"].get<float>(), cell_h / 16.0f) << key;
        EXPECT_TRUE(sheet.contains("thumbnail")) << key << ": the menus show a thumbnail";
    }
}

// Whether the border of the w x h cell whose top-left corner is (x0, y0) holds no opaque pixel.
bool CellBorderIsClear(SDL_Surface* s, int x0, int y0, int w, int h) {
    auto opaque = [s](int x, int y) { return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] != 0; };
    for (int x = x0; x < x0 + w; ++x)
        if (opaque(x, y0) || opaque(x, y0 + h - 1)) return false;
    for (int y = y0; y < y0 + h; ++y)
        if (opaque(x0, y) || opaque(x0 + w - 1, y)) return false;
    return true;
}

// A soldier's figure that reaches its cell's edge has been cut there (a spear tip, an axe head, a corpse),
// and with no clear border the neighbouring cell can bleed into it when the texture is sampled.
TEST_F(VanillaModule, AgentFiguresStayInsideTheirCells) {
    std::set<std::string> agent_sheets;
    for (const auto& [key, doc] : agents) agent_sheets.insert(doc["components"]["sprite"]["sheet"].get<std::string>());
    ASSERT_FALSE(agent_sheets.empty());
    for (const auto& key : agent_sheets) {
        const json& doc = sheets.at(key);
        Surface img = LoadRgba(doc["sheet"]);
        ASSERT_TRUE(img) << key;
        const int cols = doc["cols"], rows = doc["rows"];
        const int w = img->w / cols, h = img->h / rows;
        std::string cut;
        for (int frame = 0; frame < cols * rows; ++frame)
            if (!CellBorderIsClear(img.get(), frame % cols * w, frame / cols * h, w, h))
                cut += " " + std::to_string(frame);
        EXPECT_TRUE(cut.empty()) << key << ": frames whose figure touches the cell's edge:" << cut;
    }
}

TEST_F(VanillaModule, MapTilesetsHaveTheDrawnFrameSizes) {
    const json& forest = maps.at("Maps/Procedural/Forest.json");
    // Tiles and decorations are drawn one unit square, obstacles one unit wide and two tall.
    const std::map<std::string, std::pair<int, int>> cell = {{"tiles", {16, 16}},
                                                             {"tile_decorations", {16, 16}},
                                                             {"object_decorations", {16, 16}},
                                                             {"obstacles", {16, 32}}};
    for (const auto& [set, size] : cell) {
        const json& t = forest["tilesets"][set];
        Surface img = LoadRgba(t["sheet"]);
        ASSERT_TRUE(img) << set;
        EXPECT_EQ(img->w / t["cols"].get<int>(), size.first) << set;
        EXPECT_EQ(img->h / t["rows"].get<int>(), size.second) << set;
        EXPECT_EQ(img->w % t["cols"].get<int>(), 0) << set;
        EXPECT_EQ(img->h % t["rows"].get<int>(), 0) << set;
    }
}

TEST_F(VanillaModule, ProjectileImagesDecode) {
    for (const auto& [key, doc] : projectiles) EXPECT_TRUE(LoadRgba(doc["texture"])) << key;
}

// ---------------------------------------------------------------- sounds

struct SoundInfo {
    bool opened = false;
    int channels = 0;
    int rate = 0;
    sf_count_t frames_read = 0;
    double sum_of_squares = 0.0;  // over every sample of every channel

    double Seconds() const { return rate > 0 ? static_cast<double>(frames_read) / rate : 0.0; }
    // Loudness as the RMS level in dB of full scale.
    double RmsDb() const {
        const double samples = static_cast<double>(frames_read) * std::max(1, channels);
        return 10.0 * std::log10(sum_of_squares / std::max(1.0, samples) + 1e-20);
    }
};

SoundInfo Decode(const std::string& rel) {
    SoundInfo out;
    SF_INFO info{};
    SNDFILE* f = sf_open((kModule / rel).string().c_str(), SFM_READ, &info);
    if (!f) return out;
    out.opened = true;
    out.channels = info.channels;
    out.rate = info.samplerate;
    std::vector<float> buf(4096 * std::max(1, info.channels));
    sf_count_t n;
    while ((n = sf_readf_float(f, buf.data(), 4096)) > 0) {  // read to the end
        out.frames_read += n;
        for (sf_count_t i = 0; i < n * info.channels; ++i) out.sum_of_squares += double(buf[i]) * buf[i];
    }
    sf_close(f);
    return out;
}

TEST_F(VanillaModule, EverySoundDecodesAndEffectsAreMono) {
    for (const auto& s : sounds) {
        SoundInfo info = Decode(s);
        ASSERT_TRUE(info.opened) << s;
        EXPECT_EQ(info.channels, 1) << s << ": effects are positioned, so mono";
        EXPECT_GT(info.frames_read, 0) << s;
    }
    for (const auto& [activity, a] : activity_sounds.items()) {
        std::vector<std::string> files;
        for (const auto& t : a["music_playlist"]) files.push_back(t);
        for (const auto& [name, t] : a["event_tracks"].items()) files.push_back(t);
        if (a.contains("ambience_sounds"))
            for (const auto& [name, t] : a["ambience_sounds"].items()) files.push_back(t);
        for (const auto& f : files) {
            SoundInfo info = Decode(f);
            EXPECT_TRUE(info.opened) << f;
            EXPECT_GT(info.frames_read, 0) << f;
        }
    }
}

// A division's march and combat loops play side by side with every other division's: within one kind,
// a loop much quieter than the rest is lost in the battle and a louder one drowns it.
TEST_F(VanillaModule, DivisionLoopsOfOneKindAreEquallyLoud) {
    constexpr double kSpreadDb = 2.0;
    for (const char* kind : {"march", "combat"}) {
        std::map<std::string, double> loudness;
        for (const auto& [key, doc] : divisions) {
            const std::string path = doc["sounds"][kind];
            if (!loudness.count(path)) loudness[path] = Decode(path).RmsDb();
        }
        ASSERT_FALSE(loudness.empty());
        const auto [quietest, loudest] = std::minmax_element(
            loudness.begin(), loudness.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_LE(loudest->second - quietest->second, kSpreadDb)
            << std::fixed << std::setprecision(1) << kind << " loops: " << quietest->first << " at " << quietest->second << " dB, " << loudest->first
            << " at " << loudest->second << " dB";
    }
}

// A loop that comes round every couple of seconds brings the same clang or bird call back on a beat the
// ear catches at once.
TEST_F(VanillaModule, LoopsAreLongEnoughNotToDrone) {
    struct Loop {
        std::string path;
        double at_least_seconds;
    };
    std::vector<Loop> loops;
    for (const auto& [key, doc] : divisions)
        for (const char* kind : {"march", "combat"}) loops.push_back({doc["sounds"][kind], 8.0});
    for (const auto& [activity, a] : activity_sounds.items())
        if (a.contains("ambience_sounds"))
            for (const auto& [name, path] : a["ambience_sounds"].items()) loops.push_back({path, 60.0});
    for (const auto& loop : loops) {
        const SoundInfo info = Decode(loop.path);
        ASSERT_TRUE(info.opened) << loop.path;
        EXPECT_GE(info.Seconds(), loop.at_least_seconds) << loop.path;
    }
}

// ---------------------------------------------------------------- numbers the game relies on

TEST_F(VanillaModule, DivisionSizesFitTheStressTest) {
    long total = 0;
    for (const auto& [key, doc] : divisions) {
        const int size = doc["size"];
        EXPECT_GE(size, 20) << key;
        EXPECT_LE(size, 150) << key;
        EXPECT_GT(doc["separation"].get<float>(), 0.0f) << key;
        total += size;
    }
    EXPECT_GE(total, 1000);
    EXPECT_LE(total, 1200);
    // "Stress test": 25 armies with every division twice. Agents, divisions and armies are all entities,
    // whose 20-bit index must stay below its all-ones value.
    const long entities = 25 * (2 * total + 2 * static_cast<long>(divisions.size()) + 1);
    EXPECT_LT(entities, (1L << 20) - 1);
}

TEST_F(VanillaModule, WeaponTimingsKeepFightsGoing) {
    for (const auto& [key, doc] : melee) {
        const int speed = doc["speed"], cooldown = doc["cooldown"];
        // Four attack frames shown at speed / 4 ticks each need at least one tick per frame.
        EXPECT_GE(speed, 4) << key;
        EXPECT_GE(cooldown, 1) << key;
        // A melee fight gives up when no swing has begun for more than 30 ticks.
        EXPECT_LE(speed + cooldown, 30) << key;
        EXPECT_GT(doc["damage"].get<float>(), 1.0f) << key;
    }
    for (const auto& [key, doc] : ranged) {
        EXPECT_GE(doc["speed"].get<int>(), 4) << key;
        EXPECT_GE(doc["cooldown"].get<int>(), 1) << key;
        EXPECT_GT(doc["range"].get<float>(), 0.0f) << key;
        EXPECT_GT(doc["projectile_speed"].get<float>(), 0.0f) << key;
    }
}

// One soldier of any kind hacking at one of any other kind, unopposed: the duel takes seconds, not a
// tick, and not the whole battle. Damage lands in whole points, one hit per swing and cooldown.
TEST_F(VanillaModule, DuelsLastSecondsNotTicks) {
    for (const auto& [attacker, a] : agents) {
        const json& weapon = melee.at(a["components"]["melee_weapon"]);
        const int hit = static_cast<int>(weapon["damage"].get<float>());
        ASSERT_GE(hit, 1) << attacker;
        const int ticks_per_hit = weapon["speed"].get<int>() + weapon["cooldown"].get<int>();
        for (const auto& [defender, d] : agents) {
            const int hp = d["components"]["health"]["hp"];
            const int hits = (hp + hit - 1) / hit;
            const float seconds = static_cast<float>(hits * ticks_per_hit) / 30.0f;
            EXPECT_GE(seconds, 1.5f) << attacker << " against " << defender;
            EXPECT_LE(seconds, 60.0f) << attacker << " against " << defender;
        }
    }
}

TEST_F(VanillaModule, AgentsCanReachWhatTheyTouch) {
    float largest = 0.0f;
    for (const auto& [key, doc] : agents) {
        const json& c = doc["components"];
        EXPECT_GT(c["circle_collider"]["radius"].get<float>(), 0.0f) << key;
        EXPECT_GT(c["physics"]["mass"].get<float>(), 0.0f) << key;
        EXPECT_GE(c["health"]["hp"].get<int>(), 1) << key;
        EXPECT_GE(c["sprite"]["animation_speed"].get<int>(), 1) << key;
        largest = std::max(largest, c["circle_collider"]["radius"].get<float>());
    }
    // Marching soldiers look for enemies within 0.8: two touching bodies must be closer than that.
    EXPECT_LT(2.0f * largest, 0.8f);
    // Standing still, a soldier strikes enemies within its weapon's range; the largest enemy pressed
    // against it stands its radius plus the enemy's away.
    for (const auto& [key, doc] : agents) {
        const json& c = doc["components"];
        const float reach = melee.at(c["melee_weapon"])["range"];
        EXPECT_GT(reach, c["circle_collider"]["radius"].get<float>() + largest) << key;
    }
}

// ---------------------------------------------------------------- the game's load

class VanillaModuleLoad : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogCapture quiet;
        audio.Init();  // without a device the service still loads every sound
    }
    void TearDown() override {
        module.reset();
        audio.Shutdown();
        GLContextTest::TearDown();
    }
    Audio audio;
    std::unique_ptr<Module> module = std::make_unique<Module>();
};

TEST_F(VanillaModuleLoad, LoadsWithoutAnErrorOrAWarning) {
    const fs::path cwd = fs::current_path();
    LogCapture log;
    ASSERT_EQ(module->Load(kModule, audio), std::nullopt) << log.Text();
    EXPECT_EQ(fs::current_path(), cwd);
    const std::string text = log.Text();
    EXPECT_EQ(text.find(" WARN: "), std::string::npos) << text;
    EXPECT_EQ(text.find(" ERROR: "), std::string::npos) << text;

    // Every document became a record.
    EXPECT_EQ(module->GetSpriteSheets().Size(), ReadKind("SpriteSheets").size());
    EXPECT_EQ(module->GetMeleeWeapons().size(), ReadKind("Items/MeleeWeapons").size());
    EXPECT_EQ(module->GetSounds().size(), ReadJson("Audio/sounds.json").size());
    EXPECT_EQ(module->GetInfo().module_name, "Vanilla");
    for (const char* activity : {"main_menu", "field_battle"}) {
        ASSERT_EQ(module->GetActivitySounds().count(activity), 1u) << activity;
        EXPECT_FALSE(module->GetActivitySounds().at(activity).music_playlist.Empty()) << activity;
    }
    const ActivitySounds& battle = module->GetActivitySounds().at("field_battle");
    EXPECT_EQ(battle.event_tracks.count("victory_track") + battle.event_tracks.count("defeat_track"), 2u);
    EXPECT_EQ(battle.ambience_sounds.count("default"), 1u);
    EXPECT_EQ(module->GetActivitySounds().at("main_menu").event_tracks.count("start_field_battle_horn"), 1u);
    ASSERT_EQ(module->GetProceduralMaps().count("Maps/Procedural/Forest.json"), 1u);

    // Every division the debug battles name is a whole template: its soldier, its own two sounds, and
    // archers that shoot as far as their soldiers' bows and slings reach.
    const auto& divisions = module->GetDivisions();
    EXPECT_EQ(divisions.size(), ReadKind("Divisions").size());
    for (const auto& [key, division] : divisions) {
        SCOPED_TRACE(key);
        EXPECT_EQ(division.GetID(), key);
        EXPECT_TRUE(division.GetAgentBuilder().m_has_sprite && division.GetAgentBuilder().m_has_melee_weapon);
        EXPECT_NE(division.GetMarchSound(), division.GetCombatSound());
        const auto* archer = std::get_if<DivisionArcherAI>(&division.GetAI());
        EXPECT_EQ(archer != nullptr, division.GetType() == DivisionType::ARCHERS);
        EXPECT_EQ(division.GetAgentBuilder().m_has_ranged_weapon, division.GetType() == DivisionType::ARCHERS);
        if (archer) {
            EXPECT_GT(archer->m_range, 0.0f);
            EXPECT_FLOAT_EQ(archer->m_range, division.GetAgentBuilder().GetRangedWeaponRange());
        }
    }
}

}  // namespace
