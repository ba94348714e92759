#pragma once
// The game data of one module directory: every record keyed by its document's path relative to the
// module directory ("Divisions/bears.json"), sounds keyed by the audio path as documents write it.
// Filled once by Load on the main thread (images need the GL context), read-only afterwards.
//
// Module files are written by modders: every problem in them, however malformed, ends the load with
// an error text naming the file and the field, and the working directory is restored on every exit.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "Engine/Types.h"
#include "Module/ActivitySounds.h"
#include "Module/ModuleInfo.h"
#include "Renderer/SpriteSheetDB.h"
#include "Renderer/TextureManager.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/ProjectileTable.h"

class Audio;

class Module {
public:
    // Values stay where they are when entries are added, so references to records stay valid.
    template <class T>
    using Table = std::unordered_map<std::string, T>;

    Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the directory: module_info.json, SpriteSheets, Audio/activity_sounds.json, Audio/sounds.json,
    // Items/Projectiles, Items/MeleeWeapons, Items/RangedWeapons, Agents, Divisions, Maps/Procedural, in
    // this order (each kind after what it refers to). Nothing on success, else the first error text;
    // a failed load keeps what was stored before the error. `audio` loads the sound files (a sound
    // that fails to load is only logged).
    std::optional<std::string> Load(const std::filesystem::path& dir, Audio& audio);

    const ModuleInfo& GetInfo() const { return m_info; }
    const TextureManager& GetTextures() const { return m_textures; }
    const SpriteSheetDB& GetSpriteSheets() const { return m_sprite_sheets; }
    const Table<AgentBuilder>& GetAgents() const { return m_agents; }
    const Table<DivisionBuilder>& GetDivisions() const { return m_divisions; }
    const Table<component::MeleeWeapon>& GetMeleeWeapons() const { return m_melee_weapons; }
    const Table<component::RangedWeapon>& GetRangedWeapons() const { return m_ranged_weapons; }
    const Table<MapProceduralBuilder>& GetProceduralMaps() const { return m_procedural_maps; }
    const ProjectileTable& GetProjectiles() const { return m_projectiles; }
    const Table<ActivitySounds>& GetActivitySounds() const { return m_activity_sounds; }
    const Table<u32>& GetSounds() const { return m_sounds; }
    const Table<u32>& GetMusicTracks() const { return m_music_tracks; }
    const Table<u32>& GetAmbienceTracks() const { return m_ambience_tracks; }

    // OpenGL id of an image some document named, spelled as it named it; 0 with a warning otherwise.
    // Never loads an image.
    u32 GetTextureID(const std::string& name) const;

    // The module information view (a collapsing header listing every table's keys), drawn into the
    // current GUI window.
    void DrawInfo();
    // The content width the view needs when open: its widest table of keys.
    float InfoWidth() const;

    // Tests and tools build small modules in code through these.
    TextureManager& Textures() { return m_textures; }
    SpriteSheetDB& SpriteSheets() { return m_sprite_sheets; }
    Table<AgentBuilder>& Agents() { return m_agents; }
    Table<DivisionBuilder>& Divisions() { return m_divisions; }
    Table<component::MeleeWeapon>& MeleeWeapons() { return m_melee_weapons; }
    Table<component::RangedWeapon>& RangedWeapons() { return m_ranged_weapons; }
    Table<MapProceduralBuilder>& ProceduralMaps() { return m_procedural_maps; }
    ProjectileTable& Projectiles() { return m_projectiles; }
    Table<ActivitySounds>& ActivitySoundsTable() { return m_activity_sounds; }
    Table<u32>& Sounds() { return m_sounds; }

private:
    // Calls visit(label, table) for every table the information view lists, in its order.
    template <class Visit>
    void VisitKeyTables(Visit&& visit) const;

    // The loaders, run by Load in its order with the module directory current; each gives nothing or
    // the error text that stops the load.
    std::optional<std::string> LoadModuleInfo();
    std::optional<std::string> LoadSpriteSheets();
    std::optional<std::string> LoadActivitySounds(Audio& audio);
    std::optional<std::string> LoadSounds(Audio& audio);
    std::optional<std::string> LoadProjectiles();
    std::optional<std::string> LoadMeleeWeapons();
    std::optional<std::string> LoadRangedWeapons();
    std::optional<std::string> LoadAgents();
    std::optional<std::string> LoadDivisions();
    std::optional<std::string> LoadProceduralMaps();
    std::optional<std::string> RunLoaders(Audio& audio);

    // Music and ambience: the id of a file loaded before, or a new load stored in `loaded`; nothing
    // (logged) when the file fails to load.
    std::optional<u32> LoadTrackOnce(Table<u32>& loaded, const std::string& path, Audio& audio, bool ambience);

    ModuleInfo m_info;
    Table<AgentBuilder> m_agents;
    Table<DivisionBuilder> m_divisions;
    Table<component::MeleeWeapon> m_melee_weapons;
    Table<component::RangedWeapon> m_ranged_weapons;
    Table<MapProceduralBuilder> m_procedural_maps;
    ProjectileTable m_projectiles;
    Table<u32> m_music_tracks;
    Table<u32> m_ambience_tracks;
    Table<ActivitySounds> m_activity_sounds;
    Table<u32> m_sounds;
    TextureManager m_textures;
    SpriteSheetDB m_sprite_sheets;
};
