// The unit directories: agents ("Agents") and divisions ("Divisions"), read after the weapons, sprite
// sheets and sounds they name.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

using nlohmann::json;

namespace {

// Bounds far beyond the shipped soldiers that keep the physics finite and its work in reach.
//
// Every force on a body is its own mass times a change of velocity, and a collision multiplies the masses
// of the two bodies (and the mass of a body with that of an obstacle, 10^6): within these bounds products
// and quotients of masses stay far from both ends of a float.
constexpr float MIN_AGENT_MASS = 0.01f;
constexpr float MAX_AGENT_MASS = 1000.0f;
// Collisions are looked for within the sum of two radii around every soldier in every tick.
constexpr float MAX_AGENT_RADIUS = 5.0f;
// A speed this high is already cut to the physics' own limit; beyond it the steering that aims at it
// overflows. The same bound holds the distance over which an arrival slows down.
constexpr float MAX_AGENT_SPEED = 100.0f;
// World units tall.
constexpr float MAX_SPRITE_SCALE = 100.0f;
// Slot spacing: a formation of wider spacing spreads a division over the whole field.
constexpr float MAX_DIVISION_SEPARATION = 10.0f;

}  // namespace

std::optional<std::string> Module::LoadAgents() {
    return WalkRecordDirectory(
        "Agents", "Agent", AgentFieldSpecs(), [this](const std::string& key, const json& doc) -> std::optional<std::string> {
            RecordReader read(doc);
            // A body without mass would be accelerated without bound by the first force on it.
            const float mass = read.Float("/components/physics/mass", MIN_AGENT_MASS, MAX_AGENT_MASS);
            const float radius = read.Positive("/components/circle_collider/radius", MAX_AGENT_RADIUS);
            // Below 1 hit point a soldier is dead: it would take the field as a corpse.
            const i32 hp = read.Int("/components/health/hp", 1);
            // A negative speed walks away from every goal, a negative slowing distance past it.
            const float max_speed = read.Float("/components/movement/max_speed", 0.0f, MAX_AGENT_SPEED);
            const float slowing_distance =
                read.Float("/components/movement/slowing_distance", 0.0f, MAX_AGENT_SPEED);
            const std::string melee_name = read.String("/components/melee_weapon");
            const std::string sheet_name = read.String("/components/sprite/sheet");
            const glm::vec2 offset{read.Float("/components/sprite/offset/x"), read.Float("/components/sprite/offset/y")};
            const i32 animation_speed = read.Int("/components/sprite/animation_speed", 1);
            const float scale = read.Positive("/components/sprite/scale", MAX_SPRITE_SCALE);
            const json::json_pointer ranged_pointer("/components/ranged_weapon");
            const bool ranged = doc.contains(ranged_pointer);
            const std::string ranged_name = ranged ? read.String(ranged_pointer.to_string()) : std::string();
            if (read.Error()) return ParsingError(key, *read.Error());

            const auto melee = m_melee_weapons.find(melee_name);
            if (melee == m_melee_weapons.end()) return ParsingError(key, "MeleeWeapon " + melee_name + " not found.");

            AgentBuilder agent;
            agent.SetAI(false);
            agent.SetPosition({0.0f, 0.0f, 0.0f});
            agent.SetPhysics(mass, {0.0f, 0.0f});
            agent.SetCircleCollider(radius, false);
            agent.SetHealth(hp);
            agent.SetMovement(max_speed, slowing_distance);
            const component::MeleeWeapon& m = melee->second;
            agent.SetMeleeWeapon(m.m_speed, m.m_cooldown, m.m_range, m.m_damage);

            const std::optional<i32> sheet = m_sprite_sheets.FindIndex(sheet_name);
            if (!sheet) return "Loading agent " + key + ": SpriteSheet " + sheet_name + " not found";
            agent.SetSprite(*sheet, m_sprite_sheets.GetSheet(*sheet), AnimationRange{0, 4}, animation_speed, scale, offset);

            if (ranged) {
                const auto weapon = m_ranged_weapons.find(ranged_name);
                if (weapon == m_ranged_weapons.end())
                    return ParsingError(key, "RangedWeapon " + ranged_name + " not found.");
                const component::RangedWeapon& r = weapon->second;
                agent.SetRangedWeapon(r.m_speed, r.m_cooldown, r.m_range, r.m_accuracy, r.m_projectile_speed, r.m_ammo,
                                      r.m_projectile);
                agent.SetAI(true);
            }
            m_agents[key] = agent;
            return std::nullopt;
        });
}

std::optional<std::string> Module::LoadDivisions() {
    return WalkRecordDirectory(
        "Divisions", "division", DivisionFieldSpecs(),
        [this](const std::string& key, const json& doc) -> std::optional<std::string> {
            RecordReader read(doc);
            const std::string name = read.String("/name");
            const std::string type_name = read.String("/type");
            const i32 size = read.Int("/size");
            if (!read.Error() && size < 1)
                read.Fail("/size: must be at least 1, a division of no soldiers is dead before its battle starts");
            if (!read.Error() && size > Division::MAX_SLOT_ASSIGNMENT_SIZE)
                read.Fail("/size: must be at most " + std::to_string(Division::MAX_SLOT_ASSIGNMENT_SIZE) +
                          ": the places of more soldiers cannot be assigned within the 15 ticks an order waits");
            // Formations lay their slots out this far apart, and divide by it to count files.
            const float separation = read.Positive("/separation", MAX_DIVISION_SEPARATION);
            const i32 max_files = read.Int("/max_files");
            const std::string agent_key = read.String("/agent");
            const std::string march_path = read.String("/sounds/march");
            const std::string combat_path = read.String("/sounds/combat");
            if (read.Error()) return ParsingError(key, *read.Error());

            DivisionBuilder division;
            division.SetID(std::string(key));
            division.SetName(name).SetSize(size).SetSeparation(separation).SetMaxFiles(max_files);

            const auto agent = m_agents.find(agent_key);
            if (agent == m_agents.end()) return "Loading Division " + key + ": could not find " + agent_key;

            const i32 type = DivisionTypeFromName(type_name);
            if (type == DivisionType::UNKNOWN)
                read.Warn("/type: " + json(type_name).dump() +
                          " is not INFANTRY, ARCHERS or CAVALRY, so it fights as infantry");
            read.LogWarnings(key);
            division.SetType(type);
            // Archers keep their distance at what the soldier's bow reaches; everything else closes in.
            if (type == DivisionType::ARCHERS)
                division.SetAI(DivisionAI(DivisionArcherAI(agent->second.GetRangedWeaponRange())));
            else
                division.SetAI(DivisionAI(DivisionInfantryAI()));

            u32 sound_ids[2] = {};
            const std::string* sound_paths[2] = {&march_path, &combat_path};
            for (int i = 0; i < 2; ++i) {
                const auto sound = m_sounds.find(*sound_paths[i]);
                if (sound == m_sounds.end()) return "Loading Division " + key + ": could not find sound " + *sound_paths[i];
                sound_ids[i] = sound->second;
            }
            division.SetSounds(sound_ids[0], sound_ids[1]);
            division.m_agent = agent->second;
            m_divisions[key] = division;
            return std::nullopt;
        });
}
