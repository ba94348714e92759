// The item directories: projectiles ("Items/Projectiles"), melee weapons ("Items/MeleeWeapons") and
// ranged weapons ("Items/RangedWeapons"), read in that order since a ranged weapon names its projectile.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

namespace {

// The upper bounds are far beyond the shipped items and keep what the battle computes from them in
// reach: searches, flights and damage.
//
// A projectile's damage is its weight times its launch speed, so the speed also bounds the damage.
constexpr float MAX_PROJECTILE_SPEED = 1000.0f;
// Drawn size in world units; the head of a flying projectile leads by it.
constexpr float MAX_PROJECTILE_SCALE = 100.0f;
// Every soldier looks for enemies within twice its melee reach: a reach of hundreds would make every
// search cover the whole battle. Seven times the spear's.
constexpr float MAX_MELEE_RANGE = 10.0f;
// Archers look for targets within their bow's reach every two seconds. Five times the longbow's.
constexpr float MAX_RANGED_RANGE = 200.0f;
// Aim error at full range: a shot flies on until it reaches its aim, so a wild error keeps shots in the
// air for the rest of the battle.
constexpr float MAX_ACCURACY = 1000.0f;

}  // namespace

std::optional<std::string> Module::LoadProjectiles() {
    return WalkRecordDirectory("Items/Projectiles", "Projectile", ProjectileFieldSpecs(),
                               [this](const std::string& key, const json& doc) -> std::optional<std::string> {
                                   RecordReader read(doc);
                                   ProjectileRecord record;
                                   record.name = read.String("/name");
                                   const std::string image = read.Path("/texture");
                                   record.scale = {read.Positive("/scale/x", MAX_PROJECTILE_SCALE),
                                                   read.Positive("/scale/y", MAX_PROJECTILE_SCALE)};
                                   // Damage per unit of launch speed: a negative one would heal.
                                   record.weight = read.Float("/weight", 0.0f);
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
                                   // A swing of no ticks never lands, and no cooldown never starts one.
                                   weapon.m_speed = read.Int("/speed", 1);
                                   weapon.m_cooldown = read.Int("/cooldown", 1);
                                   weapon.m_range = read.Float("/range", 0.0f, MAX_MELEE_RANGE);
                                   // A negative one would heal.
                                   weapon.m_damage = read.Float("/damage", 0.0f);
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
            // A shot of no ticks is never loosed, and without a cooldown a fight between archers never ends.
            weapon.m_speed = read.Int("/speed", 1);
            weapon.m_cooldown = read.Int("/cooldown", 1);
            weapon.m_range = read.Float("/range", 0.0f, MAX_RANGED_RANGE);
            weapon.m_accuracy = read.Float("/accuracy", 0.0f, MAX_ACCURACY);
            const std::string projectile = read.String("/projectile");
            // A shot at no speed, or flying backwards, never reaches its aim and would stay in flight
            // for the rest of the battle.
            weapon.m_projectile_speed = read.Positive("/projectile_speed", MAX_PROJECTILE_SPEED);
            weapon.m_ammo = read.LowBits16("/ammo");
            if (read.Error()) return ParsingError(key, *read.Error());
            read.LogWarnings(key);
            const std::optional<u32> index = m_projectiles.FindID(projectile);
            if (!index) return ParsingError(key, "Could not find ID for projectile " + projectile);
            weapon.m_projectile = *index;
            m_ranged_weapons[key] = weapon;
            return std::nullopt;
        });
}
