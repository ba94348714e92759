#pragma once
// What a soldier is doing (Animation) and which way its sprite faces (Direction). Together they
// pick a frame range of a sprite sheet. The names are also the sprite-sheet document's keys.
#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "Engine/Types.h"

enum class Animation : i32 { IDLE = 0, WALK = 1, ATTACK = 2, DIE = 3 };
// World y grows downwards on screen, so DOWN faces +y.
enum class Direction : i32 { RIGHT = 0, LEFT = 1, DOWN = 2, UP = 3 };

inline constexpr i32 ANIMATION_COUNT = 4;
inline constexpr i32 DIRECTION_COUNT = 4;

// A frame range of a sheet: `length` frames from `start`. {0, 0} when a document sets none.
struct AnimationRange {
    i32 start = 0;
    i32 length = 0;
};

// Exact, case-sensitive: "IDLE", "WALK", "ATTACK", "DIE" / "RIGHT", "LEFT", "DOWN", "UP".
// Any other text throws std::out_of_range.
Animation AnimationFromName(const std::string& name);
Direction DirectionFromName(const std::string& name);
// The same lookups without throwing: empty for any other text.
std::optional<Animation> FindAnimation(std::string_view name);
std::optional<Direction> FindDirection(std::string_view name);

const char* AnimationName(Animation animation);
const char* DirectionName(Direction direction);

// The facing of a movement or look vector: [0°, 45°) right, [45°, 135°) down, [135°, 225°) left,
// [225°, 315°) up, [315°, 360°] right, measured from +x towards +y with the math kit's fast arc
// tangent. The zero vector faces right; so does a vector whose angle is not finite, with the unprefixed
// line "angle %f default dir case %i!" for the 1st, 2nd, 4th, 8th, ... such vector (LogThrottle): a
// broken body asks every tick. Safe on worker threads.
Direction DirectionFromVector(glm::vec2 v);
