#pragma once
// GPU instance records of the instanced renderers and their attribute layouts. Colours are
// 0xAABBGGRR words (bytes R, G, B, A in memory, normalised on the GPU). Frame and texture slot
// are integers whose bits travel in float attributes: the shaders read them with floatBitsToInt.
#include <glad/gl.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>

#include "Engine/Types.h"

// One float attribute (glVertexAttribPointer, divisor 1) of an instance record.
struct InstanceAttribute {
    u32 location;
    i32 components;
    GLenum type;
    bool normalised;
    u32 offset;
};

struct ArrowInstance {
    glm::vec3 from;
    glm::vec3 to;
    float width;
    float param;  // 0 = solid (debug forces), 1 = banded body (division orders)
    u32 color;
};
static_assert(sizeof(ArrowInstance) == 36);

struct CircleInstance {
    glm::vec3 center;
    float radius;
    float param;  // inner radius as a fraction of the outer one
    u32 color;
};
static_assert(sizeof(CircleInstance) == 24);

struct SpriteInstance {
    glm::vec3 position;  // z is the depth, larger in front
    glm::vec2 offset;
    glm::vec2 size;  // full width and height in world units
    float rotation;
    u32 color;         // multiplies the texel
    i32 frame;         // frame within the slot's sheet
    u32 texture_slot;  // 0 = untextured, 1..16 = a batch slot
};
static_assert(sizeof(SpriteInstance) == 44);

inline constexpr std::array<InstanceAttribute, 5> ARROW_ATTRIBUTES{{
    {1, 3, GL_FLOAT, false, offsetof(ArrowInstance, from)},
    {2, 3, GL_FLOAT, false, offsetof(ArrowInstance, to)},
    {3, 1, GL_FLOAT, false, offsetof(ArrowInstance, width)},
    {4, 1, GL_FLOAT, false, offsetof(ArrowInstance, param)},
    {5, 4, GL_UNSIGNED_BYTE, true, offsetof(ArrowInstance, color)},
}};

inline constexpr std::array<InstanceAttribute, 4> CIRCLE_ATTRIBUTES{{
    {1, 3, GL_FLOAT, false, offsetof(CircleInstance, center)},
    {2, 1, GL_FLOAT, false, offsetof(CircleInstance, radius)},
    {3, 1, GL_FLOAT, false, offsetof(CircleInstance, param)},
    {4, 4, GL_UNSIGNED_BYTE, true, offsetof(CircleInstance, color)},
}};

inline constexpr std::array<InstanceAttribute, 7> SPRITE_ATTRIBUTES{{
    {1, 3, GL_FLOAT, false, offsetof(SpriteInstance, position)},
    {2, 2, GL_FLOAT, false, offsetof(SpriteInstance, offset)},
    {3, 2, GL_FLOAT, false, offsetof(SpriteInstance, size)},
    {4, 1, GL_FLOAT, false, offsetof(SpriteInstance, rotation)},
    {5, 4, GL_UNSIGNED_BYTE, true, offsetof(SpriteInstance, color)},
    {6, 1, GL_FLOAT, false, offsetof(SpriteInstance, frame)},
    {7, 1, GL_FLOAT, false, offsetof(SpriteInstance, texture_slot)},
}};
