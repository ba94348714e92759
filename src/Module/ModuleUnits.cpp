// The unit directories: agents ("Agents") and divisions ("Divisions"), read after the weapons, sprite
// sheets and sounds they name.
#include "ECS/Entity.h"
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

std::optional<std::string> Module::LoadAgents() {
    return WalkRecordDirectory(
        "Agents", "Agent", AgentFieldSpecs(), [this](const std::string& key, const json& doc) -> std::optional<std::string> {
            RecordReader read(doc);
            // A body without mass would be accelerated without bound by the first force on it.
            const float mass = read.Positive("/components/physics/mass");
            const float radius = read.Float("/components/circle_collider/radius");
            const i32 hp = read.Int("/components/health/hp");
            const float max_speed = read.Float("/components/movement/max_speed");
            const float slowing_distance = read.Float("/components/movement/slowing_distance");
            const std::string melee_name = read.String("/components/melee_weapon");
            const std::string sheet_name = read.String("/components/sprite/sheet");
            const glm::vec2 offset{read.Float("/components/sprite/offset/x"), read.Float("/components/sprite/offset/y")};
            const i32 animation_speed = read.Int("/components/sprite/animation_speed", 1);
            const float scale = read.Float("/components/sprite/scale");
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
            // Every soldier is an entity, and so is the division: no more than the registry can hold.
            const i32 size = read.Int("/size", 0, static_cast<i64>(ecs::max_index) - 1);
            // Formations lay their slots out this far apart, and divide by it to count files.
            const float separation = read.Positive("/separation");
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
