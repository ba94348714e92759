// Sections: loading (the order, the working directory) | module information | texture ids | the
// information view. The other loaders live in ModuleSprites.cpp, ModuleAudio.cpp, ModuleItems.cpp,
// ModuleUnits.cpp and ModuleMaps.cpp.
#include "Module/Module.h"

#include <imgui.h>

#include <algorithm>
#include <exception>
#include <string>

#include "Engine/Log.h"
#include "Module/DocumentFile.h"
#include "Module/ModulePath.h"
#include "Module/WorkingDirectoryGuard.h"

namespace fs = std::filesystem;

// The sprite sheet store gets a pointer into this module's own textures. m_textures is declared
// before m_sprite_sheets, so it is built first, and copying is deleted so that the pointer cannot
// end up pointing at another module's textures.
Module::Module() : m_sprite_sheets(&m_textures) {}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

std::optional<std::string> Module::Load(const fs::path& dir, Audio& audio) {
    std::error_code ec;
    // A status that cannot be read, like a missing path, reports the module as not found.
    if (!fs::exists(fs::status(dir, ec))) return "Could not find module " + dir.string();
    Log("MOD INFO: Loading module %s\n", dir.c_str());

    // The directory to return to must be read before anything changes it; if that fails, nothing
    // has changed yet.
    const fs::path previous = fs::current_path(ec);
    if (ec) return "Could not read the current directory | " + ec.message();
    // The guard is built from that saved path before the change and lives until Load returns, so
    // it outlasts the loaders and the catch below, including the failed-enter return.
    const WorkingDirectoryGuard guard(previous);
    fs::current_path(dir, ec);
    if (ec) return "Could not enter module " + dir.string() + " | " + ec.message();
    // Logs where the process actually is after the change, not just the path it was given.
    Log("MOD INFO: Changed current path to %s\n", fs::current_path(ec).c_str());

    std::optional<std::string> error;
    try {
        // Loaders run in dependency order and the first error stops the rest; tables filled by
        // earlier loaders keep their entries.
        error = RunLoaders(audio);
    } catch (const std::exception& e) {
        // The loaders turn every document problem into a text; this is the last line for the rest
        // (e.g. memory exhaustion), so the directory is still restored and the caller still told.
        error = "Loading module " + dir.string() + ": " + e.what();
    }
    // Only a load without errors logs that it finished.
    if (!error) Log("MOD INFO: Finished loading module %s\n", dir.c_str());
    return error;
}

std::optional<std::string> Module::RunLoaders(Audio& audio) {
    if (auto error = LoadModuleInfo()) return error;
    if (auto error = LoadSpriteSheets()) return error;
    if (auto error = LoadActivitySounds(audio)) return error;
    if (auto error = LoadSounds(audio)) return error;
    if (auto error = LoadProjectiles()) return error;
    if (auto error = LoadMeleeWeapons()) return error;
    if (auto error = LoadRangedWeapons()) return error;
    if (auto error = LoadAgents()) return error;
    if (auto error = LoadDivisions()) return error;
    return LoadProceduralMaps();
}

// ---------------------------------------------------------------------------------------------
// Module information
// ---------------------------------------------------------------------------------------------

std::optional<std::string> Module::LoadModuleInfo() {
    // A relative path, resolved against the module directory that Load made current.
    const std::string path = "module_info.json";
    if (auto error = CheckModulePath(path)) return *error;
    std::error_code ec;
    // A missing file and a status that cannot be read both give false and the same not-found text.
    if (!fs::is_regular_file(path, ec)) return "Could not find module config file: " + path;
    std::string text;
    if (auto error = ReadFileText(path, text)) return error;
    nlohmann::json doc;
    if (auto error = ParseJson(text, doc)) return "Error parsing " + path + ": " + *error;
    // Errors from ReadModuleInfo get the file's name as prefix, as in every other document error.
    if (auto error = ReadModuleInfo(doc, m_info)) return "Parsing " + path + ": " + *error;
    Log("MOD INFO: %s\n", m_info.module_name.c_str());
    Log("MOD INFO: %s\n", m_info.module_version.c_str());
    Log("MOD INFO: %s\n", m_info.game_target_version.c_str());
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Texture ids
// ---------------------------------------------------------------------------------------------

u32 Module::GetTextureID(const std::string& name) const {
    const auto texture = m_textures.GetTexture(name);
    // Only images already held by the texture manager are found; nothing is loaded here.
    if (texture) return texture->GetID();
    Log("MOD WARN: GetTextureID: Texture %s not found, returning 0\n", name.c_str());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The information view
// ---------------------------------------------------------------------------------------------

namespace {

// One table of keys with a running count, in the map's iteration order; nothing for an empty map.
template <class Map>
void DrawKeys(const char* label, const Map& map) {
    // An empty map draws neither label nor table, which matches KeysWidth giving 0 for it.
    if (map.empty()) return;
    ImGui::Text("%s:", label);
    // EndTable may only follow a BeginTable that returned true, so a table that is not shown
    // returns without it.
    if (!ImGui::BeginTable(label, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_Borders)) return;
    ImGui::TableSetupColumn("i");
    ImGui::TableSetupColumn("key");
    ImGui::TableHeadersRow();
    // The index counts the map's iteration order; for unordered tables that order is not sorted.
    int i = 0;
    for (const auto& entry : map) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::Text("%i", i++);
        ImGui::TableNextColumn();
        ImGui::Text("%s", entry.first.c_str());
    }
    ImGui::EndTable();
}

// The width DrawKeys's table takes: both columns fitted to their widest text, with the cells' padding
// and the borders between and around them.
template <class Map>
float KeysWidth(const Map& map) {
    if (map.empty()) return 0.0f;
    float index = ImGui::CalcTextSize("i").x;
    float key = ImGui::CalcTextSize("key").x;
    // The widest index is size - 1: 12 entries give "11", which is then compared with the header
    // "i".
    index = std::max(index, ImGui::CalcTextSize(std::to_string(map.size() - 1).c_str()).x);
    for (const auto& entry : map) key = std::max(key, ImGui::CalcTextSize(entry.first.c_str()).x);
    // Each of the two columns is padded on both sides, giving four paddings, plus three one-pixel
    // borders. Columns 20 and 100 wide with padding 4 come to 20 + 100 + 16 + 3 = 139.
    return index + key + 4.0f * ImGui::GetStyle().CellPadding.x + 3.0f;
}

}  // namespace

template <class Visit>
void Module::VisitKeyTables(Visit&& visit) const {
    // DrawInfo and InfoWidth both go through this one list, so the width measured covers exactly
    // the tables drawn. The visitor must accept every map type passed here.
    visit("Agents", m_agents);
    visit("Divisions", m_divisions);
    visit("SpriteSheets", m_sprite_sheets.GetNameIndex());
    visit("Textures", m_textures.GetTextures());
    visit("Projectiles", m_projectiles.GetIndexMap());
    visit("MeleeWeapons", m_melee_weapons);
    visit("RangedWeapons", m_ranged_weapons);
    visit("Maps", m_procedural_maps);
    visit("Music Tracks", m_music_tracks);
    visit("Ambience Tracks", m_ambience_tracks);
    visit("Sounds", m_sounds);
}

void Module::DrawInfo() {
    const std::string header = "Module Info: " + m_info.module_name;
    // A collapsed header draws nothing beneath it.
    if (!ImGui::CollapsingHeader(header.c_str())) return;
    VisitKeyTables([](const char* label, const auto& table) { DrawKeys(label, table); });
}

float Module::InfoWidth() const {
    float width = 0.0f;
    // The tables stack vertically, so the view needs the widest one, not the sum of their widths.
    VisitKeyTables([&width](const char*, const auto& table) { width = std::max(width, KeysWidth(table)); });
    return width;
}
