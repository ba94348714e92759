#pragma once
// Divisions and armies for the army tests: a sound service without a device holding two effects
// (what every division copies) and a streamed track (which cannot be copied), soldier and division
// templates, and the divisions tree the army AI queries.
#include <SDL.h>

#include <string>

#include <glm/vec2.hpp>

#include "Audio/Audio.h"
#include "Audio/SoundFixtures.h"
#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"
#include "Simulation/FieldSim/Server/KdTree.h"

namespace armytest {

struct SoundBank {
    SoundBank()
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO); // no device: the engine runs by itself
        audio.Init();
        march = *audio.LoadSound(WriteTone(dir, "march.wav", {.seconds = 0.05f}).c_str());
        combat = *audio.LoadSound(WriteTone(dir, "combat.wav", {.seconds = 0.05f, .frequency = 500.0f}).c_str());
        stream = *audio.LoadMusicTrack(WriteTone(dir, "track.wav", {.seconds = 0.05f}).c_str());
    }

    TempDir dir;
    Audio audio;
    u32 march = 0;
    u32 combat = 0;
    u32 stream = 0; // decoded while playing: copying it fails
};

// A melee soldier (hp 50, speed 2, sword reach 1, damage 10) or, with a bow range, an archer.
inline AgentBuilder Soldier(float bow_range = 0.0f)
{
    AgentBuilder b;
    b.SetPosition(glm::vec3(0.0f));
    b.SetPhysics(1.0f, glm::vec2(0.0f));
    b.SetCircleCollider(0.3f, false);
    b.SetHealth(50);
    b.SetMovement(2.0f, 1.0f);
    b.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
    if (bow_range > 0.0f) b.SetRangedWeapon(6, 20, bow_range, 1.0f, 20.0f, 32, 0);
    b.SetAI(bow_range > 0.0f);
    return b;
}

inline DivisionBuilder Template(const SoundBank& sounds, i32 size, float separation = 1.0f, float bow_range = 0.0f)
{
    DivisionBuilder d;
    d.m_agent = Soldier(bow_range);
    d.SetSize(size).SetSeparation(separation).SetName("Test").SetMaxFiles(10).SetSounds(sounds.march, sounds.combat);
    if (bow_range > 0.0f) d.SetType(DivisionType::ARCHERS).SetAI(DivisionAI(DivisionArcherAI(bow_range)));
    return d;
}

// The divisions tree as the tick builds it: the centres of mass of the living divisions.
inline void BuildDivisionsTree(const ecs::registry& reg, KdTree& tree)
{
    for (const ecs::entity e : reg.view<Division>()) {
        const Division& d = reg.get<Division>(e);
        if (!d.IsDead()) tree.m_points.push_back({d.GetCenterOfMass().x, d.GetCenterOfMass().y, ecs::to_integral(e)});
    }
    tree.Build(tree.m_points.data(), tree.m_points.size());
}

// Kills every living agent of a division and refreshes its statistics.
inline void Wipe(ecs::registry& reg, ecs::entity division)
{
    Division& d = reg.get<Division>(division);
    for (const ecs::entity agent : d.GetAgents()) reg.get<component::Health>(agent).hp = 0;
    d.UpdateStats(reg);
}

} // namespace armytest
