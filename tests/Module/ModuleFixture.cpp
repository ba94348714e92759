/*
 * Builds module content for tests in memory and writes it out as real files. PngBytes and WavBytes
 * make small images and tones. ModuleFiles keeps file bytes, JSON documents stored as text,
 * symlinks, FIFOs, empty directories and size extensions, all keyed by paths relative to the
 * module, and Write creates them under a given directory. ValidModule assembles a full module
 * whose documents refer to one another by those paths. ReleaseSounds frees the sound ids a loaded
 * Module holds, and ScratchModuleDir creates a temporary directory and removes it with everything
 * inside.
 */
#include "Module/ModuleFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "Audio/Audio.h"
#include "Module/Module.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace mtest {

namespace {

// Appends the low `bytes` bytes of value, least significant first: 0x1234 with 2 bytes appends
// 0x34, then 0x12.
void PutLE(std::string& out, u32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Returns an empty string if the surface cannot be made or the PNG cannot be encoded.
std::string PngBytes(int w, int h, u32 color) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    for (int y = 0; y < h; ++y) {
        // Rows are reached through pitch because a row may be longer in memory than w four-byte
        // pixels.
        auto* row = reinterpret_cast<u32*>(static_cast<u8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = color;
    }
    // The PNG is encoded into this fixed 64 KiB buffer, and its length is taken from the stream
    // position after saving.
    std::vector<u8> buffer(65536);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const int failed = IMG_SavePNG_RW(surface, out, 0);
    const Sint64 size = SDL_RWtell(out);
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    if (failed || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(size));
}

std::string WavBytes(float frequency, u32 frames) {
    constexpr u32 RATE = 48000;
    std::string out = "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data, which takes 2 bytes
    // per mono 16-bit frame.
    PutLE(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, RATE, 4);
    // Byte rate is 48,000 frames × 2 bytes = 96,000, and the block align that follows is 2 bytes
    // per frame.
    PutLE(out, RATE * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, frames * 2, 4);
    for (u32 i = 0; i < frames; ++i) {
        // A sine at 0.4 of full scale, sampled at 48 kHz.
        const double sample = 0.4 * std::sin(2.0 * M_PI * frequency * i / RATE);
        // Scaling truncates toward zero, and negative samples wrap to 16-bit two's complement. For
        // example, -0.4 × 32767 becomes -13106, which is written as 0xCCCE.
        PutLE(out, static_cast<u32>(static_cast<i32>(sample * 32767.0)) & 0xFFFF, 2);
    }
    return out;
}

namespace {

// A frame range as the sheet documents store it: first frame and count.
json FrameRange(int start, int length) { return {{"start", start}, {"length", length}}; }

// A sheet document over a 4 × 4 grid: row r holds animation r, every facing shows the same frames.
json SheetDoc(const std::string& image) {
    json animations = json::object();
    const char* names[] = {"IDLE", "WALK", "ATTACK", "DIE"};
    for (int a = 0; a < 4; ++a)
        for (const char* direction : {"RIGHT", "LEFT", "DOWN", "UP"}) animations[names[a]][direction] = FrameRange(4 * a, 4);
    return {{"sheet", image}, {"cols", 4}, {"rows", 4}, {"animations", animations}};
}

// melee and sheet are paths to other documents of the module, which the agent refers to by key.
json AgentDoc(const std::string& melee, const std::string& sheet) {
    return {{"components",
             {{"position", {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}},
              {"physics", {{"mass", 1.5}}},
              {"circle_collider", {{"radius", 0.3}}},
              {"health", {{"hp", 100}}},
              {"movement", {{"max_speed", 1.6}, {"slowing_distance", 1.0}}},
              {"melee_weapon", melee},
              {"sprite",
               {{"sheet", sheet}, {"offset", {{"x", 0.25}, {"y", -0.75}}}, {"animation_speed", 4}, {"scale", 2.0}}}}}};
}

json Tileset(const std::string& image) { return {{"sheet", image}, {"cols", 4}, {"rows", 2}}; }

}  // namespace

// Documents are stored as JSON text with two-space indentation. Doc parses it back, so Patch and
// Erase each go through a full round trip.
void ModuleFiles::SetDoc(const std::string& path, const json& doc) { files[path] = doc.dump(2); }

// files.at throws if nothing is stored under path.
json ModuleFiles::Doc(const std::string& path) const { return json::parse(files.at(path)); }

void ModuleFiles::Patch(const std::string& path, const std::string& pointer, const json& value) {
    json doc = Doc(path);
    // Assigning through a json_pointer creates any members missing along the way.
    doc[json::json_pointer(pointer)] = value;
    SetDoc(path, doc);
}

void ModuleFiles::Erase(const std::string& path, const std::string& pointer) {
    json doc = Doc(path);
    const json::json_pointer p(pointer);
    // The last token of the pointer is erased from its parent, which at() requires to exist.
    doc.at(p.parent_pointer()).erase(p.back());
    SetDoc(path, doc);
}

void ModuleFiles::Remove(const std::string& path) {
    // A path matches itself or anything below it as a directory, so "Items" removes "Items/a.json"
    // but not "Items2".
    const auto under = [&](const std::string& p) { return p == path || p.rfind(path + "/", 0) == 0; };
    std::erase_if(files, [&](const auto& entry) { return under(entry.first); });
    std::erase_if(links, [&](const auto& entry) { return under(entry.first); });
    std::erase_if(fifos, under);
    std::erase_if(extend_to, [&](const auto& entry) { return under(entry.first); });
    // Only the exact entry is dropped from directories.
    directories.erase(path);
}

// Directories and files are written first, so that extensions find their files and links and FIFOs
// find their parent directories. Link targets are written as given and need not exist.
void ModuleFiles::Write(const fs::path& dir) const {
    for (const std::string& d : directories) fs::create_directories(dir / d);
    for (const auto& [path, bytes] : files) {
        const fs::path target = dir / path;
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // resize_file pads a file with zero bytes up to the size given.
    for (const auto& [path, size] : extend_to) fs::resize_file(dir / path, size);
    for (const auto& [path, target] : links) {
        fs::create_directories((dir / path).parent_path());
        fs::create_symlink(target, dir / path);
    }
    for (const std::string& path : fifos) {
        fs::create_directories((dir / path).parent_path());
        // A failed mkfifo is reported as a test failure without stopping the test.
        if (mkfifo((dir / path).c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path;
    }
}

// The images and sounds are static, so each is encoded once and reused by every call.
ModuleFiles ValidModule() {
    static const std::string soldier_png = PngBytes(16, 16, 0xFF2040C0);
    static const std::string archer_png = PngBytes(16, 16, 0xFF20C040);
    static const std::string arrow_png = PngBytes(8, 8, 0xFFFFFFFF);
    static const std::string tiles_png = PngBytes(16, 8, 0xFF208020);
    static const std::string menu_wav = WavBytes(440.0f), battle_wav = WavBytes(550.0f), horn_wav = WavBytes(330.0f),
                             wind_wav = WavBytes(220.0f), march_wav = WavBytes(660.0f), combat_wav = WavBytes(770.0f);

    ModuleFiles m;
    m.files[SOLDIER_SHEET_IMAGE] = soldier_png;
    m.files["res/archer.png"] = archer_png;
    m.files[ARROW_IMAGE] = arrow_png;
    m.files[TILES_IMAGE] = tiles_png;
    m.files["Audio/menu.wav"] = menu_wav;
    m.files["Audio/battle.wav"] = battle_wav;
    m.files["Audio/horn.wav"] = horn_wav;
    m.files["Audio/wind.wav"] = wind_wav;
    m.files["Audio/march.wav"] = march_wav;
    m.files["Audio/combat.wav"] = combat_wav;

    m.SetDoc("module_info.json",
             {{"module_name", "Fixture"}, {"module_version", "0.3.1"}, {"game_target_version", "0.1.0"}});

    json soldier_sheet = SheetDoc(SOLDIER_SHEET_IMAGE);
    // Only the soldier sheet carries a thumbnail.
    soldier_sheet["thumbnail"] = {{"padding", 1}, {"start", 0}, {"len", 2}};
    m.SetDoc("SpriteSheets/soldier.json", soldier_sheet);
    m.SetDoc("SpriteSheets/units/archer.json", SheetDoc("res/archer.png"));

    m.SetDoc("Audio/activity_sounds.json",
             {{"main_menu",
               {{"music_playlist", {"Audio/menu.wav"}}, {"event_tracks", {{"start_field_battle_horn", "Audio/horn.wav"}}}}},
              {"field_battle",
               {{"music_playlist", {"Audio/battle.wav", "Audio/menu.wav"}},
                {"event_tracks", {{"victory_track", "Audio/horn.wav"}, {"defeat_track", "Audio/battle.wav"}}},
                {"ambience_sounds", {{"default", "Audio/wind.wav"}}}}}});
    m.SetDoc("Audio/sounds.json", {"Audio/march.wav", "Audio/combat.wav"});

    m.SetDoc("Items/Projectiles/arrow.json", {{"name", "Arrow"},
                                              {"texture", ARROW_IMAGE},
                                              {"scale", {{"x", 1.0}, {"y", 0.5}}},
                                              {"weight", 0.75},
                                              {"pierce", false},
                                              {"draw_landed", true}});
    m.SetDoc("Items/MeleeWeapons/sword.json", {{"speed", 8}, {"cooldown", 12}, {"range", 1.1}, {"damage", 12.5}});
    m.SetDoc("Items/RangedWeapons/bow.json", {{"speed", 16},
                                              {"cooldown", 48},
                                              {"range", 40.0},
                                              {"accuracy", 2.0},
                                              {"projectile", "Items/Projectiles/arrow.json"},
                                              {"projectile_speed", 24.0},
                                              {"ammo", 40}});

    m.SetDoc("Agents/soldier.json", AgentDoc("Items/MeleeWeapons/sword.json", "SpriteSheets/soldier.json"));
    json archer = AgentDoc("Items/MeleeWeapons/sword.json", "SpriteSheets/units/archer.json");
    // The archer is the soldier's agent document plus a ranged weapon, which points at the bow
    // and, through it, the arrow.
    archer["components"]["ranged_weapon"] = "Items/RangedWeapons/bow.json";
    m.SetDoc("Agents/humans/archer.json", archer);

    const json sounds = {{"march", "Audio/march.wav"}, {"combat", "Audio/combat.wav"}};
    m.SetDoc("Divisions/soldiers.json", {{"name", "Soldiers"},
                                         {"type", "INFANTRY"},
                                         {"size", 12},
                                         {"separation", 1.5},
                                         {"max_files", 6},
                                         {"agent", "Agents/soldier.json"},
                                         {"sounds", sounds}});
    m.SetDoc("Divisions/archers.json", {{"name", "Archers"},
                                        {"type", "ARCHERS"},
                                        {"size", 8},
                                        {"separation", 1.2},
                                        {"max_files", 4},
                                        {"agent", "Agents/humans/archer.json"},
                                        {"sounds", sounds}});

    m.SetDoc("Maps/Procedural/Forest.json",
             {{"name", "Forest"},
              {"origin", {{"x", 2.0}, {"y", -3.0}}},
              {"width", 64},
              {"height", 48},
              {"decoration_tile_cnt", 10},
              {"decoration_object_cnt", 5},
              {"obstacle_cnt", 3},
              {"perlin_noise", {{"seed", 7}, {"octaves", 4}, {"frequency", 0.04}}},
              {"tilesets",
               {{"tiles", Tileset(TILES_IMAGE)},
                {"tile_decorations", Tileset(TILES_IMAGE)},
                {"object_decorations", Tileset(TILES_IMAGE)},
                {"obstacles", Tileset(TILES_IMAGE)}}}});
    return m;
}

void ReleaseSounds(const Module& module, Audio& audio) {
    // An id can appear in more than one of the three tables, and the set frees each id once.
    std::unordered_set<u32> ids;
    for (const auto* table : {&module.GetSounds(), &module.GetMusicTracks(), &module.GetAmbienceTracks()})
        for (const auto& [path, id] : *table) ids.insert(id);
    for (u32 id : ids) audio.FreeSound(id);
}

ScratchModuleDir::ScratchModuleDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory.
    std::string pattern = (fs::temp_directory_path() / "qm-module-XXXXXX").string();
    // On failure the pattern is kept unchanged as the path.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    m_path = pattern;
}

ScratchModuleDir::~ScratchModuleDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(m_path, ignored);
}

}  // namespace mtest
