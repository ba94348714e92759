#pragma once
// Always-on assertion of the registry: a broken invariant (a missing component, a stale entity, a
// storage created from a worker thread) stops the program with the condition and a readable reason,
// in release builds too.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ecs::detail {

[[noreturn]] inline void AssertFailed(const char* condition, const char* file, int line, const char* reason)
{
    std::fprintf(stderr, "Assertion failed: %s (%s) at %s:%d\n", condition, reason, file, line);
    std::fflush(stderr);
    std::abort();
}

// A registry or view `get` of a component the entity does not have.
[[noreturn]] inline void MissingComponent(unsigned entity, std::string_view type)
{
    std::fprintf(stderr, "Assertion failed: contains(entt) (entity %u, index %u, version %u has no %.*s)\n", entity,
                 entity & 0xFFFFFu, entity >> 20, static_cast<int>(type.size()), type.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace ecs::detail

#define ECS_ASSERT(condition, reason)                                                        \
    do {                                                                                     \
        if (!(condition)) ::ecs::detail::AssertFailed(#condition, __FILE__, __LINE__, reason); \
    } while (false)
