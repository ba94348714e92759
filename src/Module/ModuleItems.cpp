// The item directories: projectiles ("Items/Projectiles"), melee weapons ("Items/MeleeWeapons") and
// ranged weapons ("Items/RangedWeapons"), read in that order since a ranged weapon names its projectile.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

std::optional<std::string> Module::LoadProjectiles() {
    return WalkRecordDirectory("Items/Projectiles", "Projectile", ProjectileFieldSpecs(),
                               [](const std::string&, const json&) -> std::optional<std::string> {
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
    return WalkRecordDirectory("Items/RangedWeapons", "Ranged Weapon", RangedWeaponFieldSpecs(),
                               [](const std::string&, const json&) -> std::optional<std::string> {
                                   return std::nullopt;
                               });
}
