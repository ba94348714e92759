/*
 * Turns each division's state into sound commands and draws the emitter rings. The helpers for
 * volume and source count are pure functions of counts. Draw sizes its buffer with
 * DivisionSoundEmitterBound and fills it through WriteDivisionSoundEmitters, so the writer also
 * works without a renderer.
 */
#include "Simulation/FieldSim/Server/Systems/DivisionSounds.h"

#include <algorithm>
#include <memory>

#include "Audio/SoundCommand.h"
#include "Engine/Camera.h"
#include "Engine/ScopedTimer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/FillInstances.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

namespace {
// The position defaults to zero for commands such as STOP that carry no place.
SoundCommand Command(u32 kind, u32 sound, float x = 0.0f, float y = 0.0f)
{
    return SoundCommand{kind, sound, {x, y, 0.0f}};
}
} // namespace

float DivisionSoundVolume(i32 agents)
{
    // For example, 25 agents give 25 / 50 = 0.5, and 80 agents give 1.
    return std::min(1.0f, static_cast<float>(agents) / DivisionSounds::FULL_VOLUME_AGENTS);
}

u64 DivisionsWithSounds(u64 divisions, u64 free_sources)
{
    // With 16 or fewer free sources the result is 0 rather than wrapping below zero. With 100 free
    // sources, 84 are usable, which is 42 pairs, so 42 of 50 divisions get loops.
    const u64 usable = free_sources > SPARE_SOUND_SOURCES ? free_sources - SPARE_SOUND_SOURCES : 0;
    return std::min(divisions, usable / 2);
}

void DivisionSounds::step(SimContext& ctx) { step(ctx.reg, ctx.sound_cmds); }

void DivisionSounds::step(ecs::registry& reg, std::vector<SoundCommand>& sound_cmds)
{
    ScopedTimer timer(&m_step_ms);

    // The view walks the smaller storage from its last element; removing the visited entity's sounds
    // during the walk is safe.
    for (const ecs::entity e : reg.view<Division, ::DivisionSounds>()) {
        const Division& division = reg.get<Division>(e);
        // Held by value, so the two handles stay readable however remove reorders the storage.
        const ::DivisionSounds sounds = reg.get<::DivisionSounds>(e);
        if (division.IsDead()) {
            sound_cmds.push_back(Command(SoundCommand::STOP, sounds.m_march_sound));
            sound_cmds.push_back(Command(SoundCommand::STOP, sounds.m_combat_sound));
            // Once the component is gone, the division drops out of this view, so its stop
            // commands are sent only on this tick.
            reg.remove<::DivisionSounds>(e);
            continue;
        }
        const glm::vec2 m = division.GetCenterOfMass();
        sound_cmds.push_back(Command(SoundCommand::SET_POSITION, sounds.m_march_sound, m.x, m.y));
        sound_cmds.push_back(
            Command(SoundCommand::SET_VOLUME, sounds.m_march_sound, DivisionSoundVolume(division.GetMovingCount())));
        sound_cmds.push_back(Command(SoundCommand::SET_POSITION, sounds.m_combat_sound, m.x, m.y));
        sound_cmds.push_back(
            Command(SoundCommand::SET_VOLUME, sounds.m_combat_sound, DivisionSoundVolume(division.GetInCombatCount())));
    }
}

u64 DivisionSoundEmitterBound(const ecs::registry& reg)
{
    // The view yields only entities holding both components, so the smaller storage bounds it.
    // Dead divisions make the real count lower.
    return std::min(reg.storage<Division>().size(), reg.storage<::DivisionSounds>().size());
}

u64 WriteDivisionSoundEmitters(const ecs::registry& reg, std::span<CircleInstance> out)
{
    u64 k = 0;
    for (const ecs::entity e : reg.view<Division, ::DivisionSounds>()) {
        // A span shorter than the bound gets only a first part of the rings.
        if (k == out.size()) break;
        const Division& division = reg.get<Division>(e);
        // A dead division whose sounds the step has not yet removed takes no slot.
        if (division.IsDead()) continue;
        const glm::vec2 m = division.GetCenterOfMass();
        out[k++] = CircleInstance{glm::vec3(m.x, m.y, 0.0f), DivisionSounds::EMITTER_RADIUS,
                                  DivisionSounds::EMITTER_RING, DivisionSounds::EMITTER_COLOR};
    }
    return k;
}

void DivisionSounds::Draw(const SimContext& ctx, CircleRenderer& renderer, const Camera& camera)
{
    const u64 bound = DivisionSoundEmitterBound(ctx.reg);
    // With no candidate division, no buffer is made and no draw call is issued.
    if (bound == 0) return;
    // A buffer of this call only: the view is a debug layer, drawn rarely.
    CircleInstanceBuffer buffer;
    FillInstances(buffer, bound, [&](std::span<CircleInstance> out) { return WriteDivisionSoundEmitters(ctx.reg, out); });
    const glm::vec2 viewport = camera.GetViewport();
    // The viewport size is truncated to whole pixels for the renderer.
    renderer.Draw(camera.GetViewProjection(), buffer, glm::ivec2(static_cast<int>(viewport.x), static_cast<int>(viewport.y)),
                  0.0f, 0);
}

} // namespace systems
