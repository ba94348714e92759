/*
 * Maps the animation and direction enums to and from their upper-case names by a linear search of
 * two name tables indexed by enum value. It also turns a vector into one of four facings by
 * cutting its angle into 45° sectors. The throwing lookups wrap the optional ones, and one
 * throttle limits the bad-angle log.
 */
#include "Renderer/Animation.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "Engine/Log.h"
#include "Engine/LogThrottle.h"
#include "Engine/MathKit.h"

namespace {
// Ordered by enum value, so an entry's index is the value its name parses to.
constexpr std::array<const char*, ANIMATION_COUNT> ANIMATION_NAMES{"IDLE", "WALK", "ATTACK", "DIE"};
constexpr std::array<const char*, DIRECTION_COUNT> DIRECTION_NAMES{"RIGHT", "LEFT", "DOWN", "UP"};
// A body whose numbers broke asks for its facing every tick, and so does every body it touches.
LogThrottle g_bad_angle_log;
}  // namespace

std::optional<Animation> FindAnimation(std::string_view name) {
    for (i32 i = 0; i < ANIMATION_COUNT; ++i) {
        if (name == ANIMATION_NAMES[static_cast<size_t>(i)]) return static_cast<Animation>(i);
    }
    return std::nullopt;
}

std::optional<Direction> FindDirection(std::string_view name) {
    for (i32 i = 0; i < DIRECTION_COUNT; ++i) {
        if (name == DIRECTION_NAMES[static_cast<size_t>(i)]) return static_cast<Direction>(i);
    }
    return std::nullopt;
}

Animation AnimationFromName(const std::string& name) {
    if (auto animation = FindAnimation(name)) return *animation;
    throw std::out_of_range("unknown animation name: " + name);
}

Direction DirectionFromName(const std::string& name) {
    if (auto direction = FindDirection(name)) return *direction;
    throw std::out_of_range("unknown direction name: " + name);
}

const char* AnimationName(Animation animation) {
    const auto i = static_cast<size_t>(animation);
    // A value outside the enum's range gives "?" instead of reading past the table.
    return i < ANIMATION_NAMES.size() ? ANIMATION_NAMES[i] : "?";
}

const char* DirectionName(Direction direction) {
    const auto i = static_cast<size_t>(direction);
    return i < DIRECTION_NAMES.size() ? DIRECTION_NAMES[i] : "?";
}

Direction DirectionFromVector(glm::vec2 v) {
    float a = FastAtan2(v.y, v.x);
    // Moves atan2's range of (-π, π] into [0, 2π): the vector (0, -1) gives -π/2, which becomes
    // 3π/2.
    if (a < 0.0f) a = static_cast<float>(static_cast<double>(a) + 2.0 * 3.14159265358979323846);
    // A NaN angle must not reach the integer conversion below.
    if (!std::isfinite(a)) {
        if (g_bad_angle_log.Due()) Log("angle %f default dir case %i!\n", static_cast<double>(a), -1);
        return Direction::RIGHT;
    }
    // Each sector is 45°: π/2 gives 2.0, which is sector 2, DOWN, and 3π/2 gives 6.0, which is
    // sector 6, UP. Sector 8 catches an angle of exactly 2π.
    const int sector = static_cast<int>(a / 0.7853982f);
    switch (sector) {
        case 0: return Direction::RIGHT;
        case 1: return Direction::DOWN;
        case 2: return Direction::DOWN;
        case 3: return Direction::LEFT;
        case 4: return Direction::LEFT;
        case 5: return Direction::UP;
        case 6: return Direction::UP;
        case 7: return Direction::RIGHT;
        case 8: return Direction::RIGHT;
        default:
            if (g_bad_angle_log.Due()) Log("angle %f default dir case %i!\n", static_cast<double>(a), sector);
            return Direction::RIGHT;
    }
}
