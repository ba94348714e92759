#pragma once
// Entity identifiers: 32 bits, the low 20 the index into the registry's slots, the high 12 a version
// that grows each time a slot is reused. The all-ones value is `ecs::null`. No live entity ever has
// index 0xFFFFF: spatial indices store entities as plain u32 and read "low 20 bits all set" as an
// empty slot, so that index is reserved.
#include "Engine/Types.h"

namespace ecs {

enum class entity : u32 {};

inline constexpr u32 index_bits = 20;
inline constexpr u32 index_mask = 0xFFFFFu;
inline constexpr u32 version_mask = 0xFFFu;
// The reserved index: the registry hands out indices 0 .. max_index - 1 only.
inline constexpr u32 max_index = index_mask;

inline constexpr entity null{0xFFFFFFFFu};

constexpr u32 to_integral(entity e) noexcept { return static_cast<u32>(e); }
constexpr u32 to_index(entity e) noexcept { return to_integral(e) & index_mask; }
constexpr u32 to_version(entity e) noexcept { return to_integral(e) >> index_bits; }

constexpr entity make_entity(u32 index, u32 version) noexcept
{
    return entity{(index & index_mask) | ((version & version_mask) << index_bits)};
}

// True for null and for any id whose index part is the reserved one.
constexpr bool is_null(entity e) noexcept { return to_index(e) == index_mask; }

} // namespace ecs
