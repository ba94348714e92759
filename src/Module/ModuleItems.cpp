// The item directories: projectiles ("Items/Projectiles"), melee weapons ("Items/MeleeWeapons") and
// ranged weapons ("Items/RangedWeapons"), read in that order since a ranged weapon names its projectile.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

std::optional<std::string> Module::LoadProjectiles() {
    return WalkRecordDirectory("Items/Projectiles", "Projectile", ProjectileFieldSpecs(),
                               [this](const std::string& key, const json& doc) -> std::optional<std::string> {
                                   RecordReader read(doc);
                                   ProjectileRecord record;
                                   record.name = read.String("/name");
                                   const std::string image = read.Path("/texture");
                                   record.scale = {read.Float("/scale/x"), read.Float("/scale/y")};
                                   record.weight = read.Float("/weight");
                                   record.pierce = read.Bool("/pierce");
                                   record.draw_landed = read.Bool("/draw_landed");
                                   if (read.Error()) return ParsingError(key, *read.Error());
                                   // The record keeps only the GL id; the cache keeps the image alive.
                                   const std::shared_ptr<Texture> texture = m_textures.LoadTexture(image);
                                   if (!texture) return "Texture " + image + " not found.";
                                   record.texture = texture->GetID();
                                   m_projectiles.Add(key, record);
                                   return std::nullopt;
                               });
}

std::optional<std::string> Module::LoadMeleeWeapons() {
    return WalkRecordDirectory("Items/MeleeWeapons", "Melee Weapon", MeleeWeaponFieldSpecs(),
                               [this](const std::string& key, const json& doc) -> std::optional<std::string> {
                                   RecordReader read(doc);
                                   component::MeleeWeapon weapon;
                                   weapon.m_speed = read.Int("/speed", 0);
                                   weapon.m_cooldown = read.Int("/cooldown", 0);
                                   weapon.m_range = read.Float("/range");
                                   weapon.m_damage = read.Float("/damage");
                                   if (read.Error()) return ParsingError(key, *read.Error());
                                   m_melee_weapons[key] = weapon;
                                   return std::nullopt;
                               });
}

std::optional<std::string> Module::LoadRangedWeapons() {
    return WalkRecordDirectory(
        "Items/RangedWeapons", "Ranged Weapon", RangedWeaponFieldSpecs(),
        [this](const std::string& key, const json& doc) -> std::optional<std::string> {
            RecordReader read(doc);
            component::RangedWeapon weapon;
            weapon.m_speed = read.Int("/speed", 0);
            weapon.m_cooldown = read.Int("/cooldown", 0);
            weapon.m_range = read.Float("/range");
            weapon.m_accuracy = read.Float("/accuracy");
            const std::string projectile = read.String("/projectile");
            // A shot at no speed, or flying backwards, never reaches its aim and would stay in flight
            // for the rest of the battle.
            weapon.m_projectile_speed = read.Positive("/projectile_speed");
            weapon.m_ammo = read.LowBits16("/ammo");
            if (read.Error()) return ParsingError(key, *read.Error());
            const std::optional<u32> index = m_projectiles.FindID(projectile);
            if (!index) return ParsingError(key, "Could not find ID for projectile " + projectile);
            weapon.m_projectile = *index;
            m_ranged_weapons[key] = weapon;
            return std::nullopt;
        });
}
