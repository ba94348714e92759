#pragma once
// The drawn sprite of an entity (a registry component): which sheet, which frame range since which
// tick, how fast, how large, how turned and tinted, and whether the range loops. The agent renderer
// turns it into a frame every frame; the death system switches it to the dying range.
#include <algorithm>
#include <limits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Types.h"
#include "Renderer/Animation.h"

class SpriteBatchRenderer;
class SpriteSheet;

struct AnimatedSprite {
    i32 sheet;             // index in the module's SpriteSheetDB
    i32 start_frame = 0;   // first frame of the current range
    u32 frame_count = 1;   // frames in the range
    u64 start_tick = 0;    // tick at which the range started
    glm::vec2 offset{0.0f, 0.0f};  // added to the entity's position, world units
    float width = 1.0f;
    float height = 1.0f;
    float rotation = 0.0f;
    u32 color = 0xFFFFFFFF;  // tint, 0xAABBGGRR
    u32 speed;               // ticks per frame
    bool repeat = true;

    AnimatedSprite(i32 sheet_index, u32 ticks_per_frame) : sheet(sheet_index), speed(ticks_per_frame) {}

    // scale units tall and scale × aspect wide.
    void SetSize(float scale, float aspect) {
        height = scale;
        width = scale * aspect;
    }
    void SetAnimation(const AnimationRange& range, u64 tick);

    // The frame to show at tick. A finished range that does not repeat holds its last frame.
    // Module data may give a speed or a frame count of 0: a speed of 0 counts as 1, and an empty
    // range shows its start frame. A range reaching past the largest i32 holds at that frame.
    // Inline: the agent renderer asks it of every soldier in every frame.
    i32 GetFrame(u64 tick) const {
        if (frame_count == 0) return start_frame;
        const u64 ticks_per_frame = speed == 0 ? 1 : speed;
        const u64 n = (tick - start_tick) / ticks_per_frame;  // a tick before the start wraps around
        const u64 step = n < frame_count || repeat ? n % frame_count : frame_count - 1;
        // Summed in 64 bits: a range running past the largest frame number holds there instead of overflowing.
        const i64 frame = i64{start_frame} + static_cast<i64>(step);
        return static_cast<i32>(std::min<i64>(frame, std::numeric_limits<i32>::max()));
    }

    // Queues the current frame at position + offset.
    void Draw(const glm::vec3& position, SpriteBatchRenderer& renderer, const SpriteSheet* sheet_ptr, u64 tick) const;

    // The inspector section; true when the user changed anything. Needs a GUI frame.
    bool DrawImGui();
};
