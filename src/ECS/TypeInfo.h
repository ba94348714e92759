#pragma once
// Per-type identity for the registry: a small dense number (the slot of the type's storage) and a
// readable name for debug inspectors ("component::Health").
#include <atomic>
#include <string_view>
#include <type_traits>

#include "Engine/Types.h"

namespace ecs {

namespace detail {
inline std::atomic<u32> next_type_id{0};

template <class T>
constexpr std::string_view pretty_function()
{
    return __PRETTY_FUNCTION__;
}
} // namespace detail

// Dense id of T, shared by every registry of the process. Numbers are given out on first use; the
// function-local static makes that safe from any thread.
template <class T>
u32 type_id()
{
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
        return type_id<std::remove_cv_t<T>>();
    } else {
        static const u32 id = detail::next_type_id.fetch_add(1, std::memory_order_relaxed);
        return id;
    }
}

// The type's name as the compiler spells it, namespaces included, e.g. "component::Health".
template <class T>
constexpr std::string_view type_name()
{
    // g++ writes "... pretty_function() [with T = component::Health; std::string_view = ...]".
    constexpr std::string_view text = detail::pretty_function<std::remove_cv_t<T>>();
    constexpr std::string_view key = "T = ";
    constexpr auto start = text.find(key) + key.size();
    constexpr auto end = text.find_first_of(";]", start);
    return text.substr(start, end - start);
}

} // namespace ecs
