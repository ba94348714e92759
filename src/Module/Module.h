#pragma once
// The game data of one module directory: every record keyed by its document's path relative to the
// module directory ("Divisions/bears.json"), sounds keyed by the audio path as documents write it.
// Filled once by Load, read-only afterwards.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "Engine/Types.h"
#include "Module/ActivitySounds.h"
#include "Renderer/SpriteSheetDB.h"
#include "Renderer/TextureManager.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/ProjectileTable.h"

class Audio;

struct ModuleInfo {
    std::string module_name;
    std::string module_version;
    std::string game_target_version;
};

class Module {
public:
    template <class T>
    using Table = std::unordered_map<std::string, T>;

    Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the directory; nothing on success, else the first error text.
    std::optional<std::string> Load(const std::filesystem::path& dir, Audio& audio);

    const TextureManager& GetTextures() const { return m_textures; }
    const SpriteSheetDB& GetSpriteSheets() const { return m_sprite_sheets; }
    const Table<DivisionBuilder>& GetDivisions() const { return m_divisions; }
    const Table<MapProceduralBuilder>& GetProceduralMaps() const { return m_procedural_maps; }
    const ProjectileTable& GetProjectiles() const { return m_projectiles; }
    const Table<ActivitySounds>& GetActivitySounds() const { return m_activity_sounds; }
    const Table<u32>& GetSounds() const { return m_sounds; }
    const ModuleInfo& GetInfo() const { return m_info; }

    // OpenGL id of an image some document named, or 0 with a warning.
    u32 GetTextureID(const std::string& name) const;

    // The module information view, drawn into the current GUI window.
    void DrawInfo();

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
