#pragma once
// Keeps every division's own march and combat loops on the division: each tick both move to its centre
// of mass, the march loop as loud as the division's moving agents make it and the combat loop as loud
// as its fighting agents make it (full volume from FULL_VOLUME_AGENTS on). The tick that first finds a
// division dead stops both and removes its DivisionSounds, so no later command names them. Never calls
// the sound service: it appends SoundCommands to the tick's list. Serial, last in every tick, in the
// deployment stage too.
#include <span>
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Renderer/InstanceRecords.h"

class Camera;
class CircleRenderer;
struct SimContext;
struct SoundCommand;

namespace systems {

class DivisionSounds {
public:
    static constexpr float FULL_VOLUME_AGENTS = 50.0f;
    // The emitter view: a ring as wide as the distance at which the loops fall silent.
    static constexpr float EMITTER_RADIUS = 20.0f;
    static constexpr float EMITTER_RING = 0.99f;
    static constexpr u32 EMITTER_COLOR = 0xffff00ffu; // opaque magenta

    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer

    void step(SimContext& ctx);
    // The same step on the parts of the context it uses.
    void step(ecs::registry& reg, std::vector<SoundCommand>& sound_cmds);

    // One magenta ring per living division with sounds, at its centre of mass.
    void Draw(const SimContext& ctx, CircleRenderer& renderer, const Camera& camera);
};

// Volume of a loop for `agents` moving or fighting agents: agents / FULL_VOLUME_AGENTS, at most 1.
float DivisionSoundVolume(i32 agents);

// Sources kept free when a battle hands out division sounds, for whatever is loaded later.
inline constexpr u64 SPARE_SOUND_SOURCES = 16;
// How many of a battle's `divisions` get their own loops: each takes two of the mixing engine's
// `free_sources`, minus the spares. In a battle too big for all, the battle gives them in build order
// (the player's army first, then army by army) and the rest march and fight silently.
u64 DivisionsWithSounds(u64 divisions, u64 free_sources);

// The emitter rings (Draw's records), without the GPU: at most `out.size()` of them; returns how many
// were written. The bound is the number of divisions that might have one.
u64 DivisionSoundEmitterBound(const ecs::registry& reg);
u64 WriteDivisionSoundEmitters(const ecs::registry& reg, std::span<CircleInstance> out);

} // namespace systems
