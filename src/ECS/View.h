#pragma once
// Views: entities holding every one of a list of components and none of an exclude list.
//
// A view walks its leading storage, the smallest of its listed storages (the first listed on a tie),
// from the last dense element to the first, and tests the others. Removing the visited entity's
// components during the walk is safe. A view never changes the registry; building one on a const
// registry, and all of its reads, are safe from worker threads while nothing is added or removed.
//
// Parallel loops split the leading storage's dense array into index ranges: see `leading()` and
// ecs::parallel_each (ECS/Parallel.h).
#include <array>
#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ECS/SparseSet.h"

namespace ecs {

template <class... Xs>
struct exclude_t {};

// `reg.view<A, B>(ecs::exclude<C>)`
template <class... Xs>
inline constexpr exclude_t<Xs...> exclude{};

namespace detail {
// basic_storage<T> for T, const-qualified when T is.
template <class T>
using storage_for = std::conditional_t<std::is_const_v<T>, const basic_storage<std::remove_const_t<T>>,
                                       basic_storage<std::remove_const_t<T>>>;

template <class T, class... Ts>
constexpr std::size_t index_of()
{
    constexpr std::array<bool, sizeof...(Ts)> same{std::is_same_v<std::remove_const_t<T>, std::remove_const_t<Ts>>...};
    for (std::size_t i = 0; i < same.size(); ++i)
        if (same[i]) return i;
    return sizeof...(Ts);
}
} // namespace detail

template <class Get, class Exclude>
class basic_view;

template <class... Ts, class... Xs>
class basic_view<std::tuple<Ts...>, exclude_t<Xs...>> {
    static_assert(sizeof...(Ts) > 0, "a view needs at least one component");

public:
    basic_view(detail::storage_for<Ts>&... storages, const detail::storage_for<const Xs>&... excluded)
        : m_storages(&storages...), m_excluded(&excluded...)
    {
        // Smallest storage leads; on a tie the first listed one.
        const sparse_set* candidates[] = {&storages...};
        m_lead = candidates[0];
        for (const sparse_set* s : candidates)
            if (s->size() < m_lead->size()) m_lead = s;
    }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const entity*;
        using reference = entity;

        iterator() = default;
        iterator(const basic_view* view, reverse_entity_iterator it) : m_view(view), m_it(it) { skip(); }

        entity operator*() const { return *m_it; }
        iterator& operator++()
        {
            ++m_it;
            skip();
            return *this;
        }
        iterator operator++(int)
        {
            auto copy = *this;
            ++*this;
            return copy;
        }
        bool operator==(const iterator& other) const { return m_it == other.m_it; }

    private:
        void skip()
        {
            const auto last = m_view->m_lead->end();
            while (m_it != last && !m_view->contains(*m_it)) ++m_it;
        }

        const basic_view* m_view = nullptr;
        reverse_entity_iterator m_it;
    };

    iterator begin() const { return {this, m_lead->begin()}; }
    iterator end() const { return {this, m_lead->end()}; }

    // No entity matches (walks until the first match).
    bool empty() const { return begin() == end(); }

    // Upper bound of the matches: the leading storage's size.
    std::size_t size_hint() const { return m_lead->size(); }

    // The leading storage's dense array, in insertion order. Its elements are candidates: test each with
    // `contains` before use. Valid while nothing is added to or removed from that storage.
    std::span<const entity> leading() const { return m_lead->data(); }

    bool contains(entity e) const
    {
        return std::apply([e](auto*... s) { return (s->contains(e) && ...); }, m_storages) &&
               std::apply([e](auto*... x) { return !(x->contains(e) || ...); }, m_excluded);
    }

    // Calls func(components...) with all of e's components when e matches, finding each component
    // once. lead_pos is e's position in the leading storage's dense array (the walks go along it), which
    // spares that storage's look-up. Returns whether e matched.
    template <class Func>
    bool visit_at(entity e, std::size_t lead_pos, Func&& func) const
    {
        if (std::apply([e](auto*... x) { return (x->contains(e) || ...); }, m_excluded)) return false;
        return visit_found(e, lead_pos, func, std::index_sequence_for<Ts...>{});
    }

    // One component of the view: get<T>(e); several: a tuple of references; none given: all of them.
    // Asserts when e lacks one of them.
    template <class... Us>
    decltype(auto) get(entity e) const
    {
        if constexpr (sizeof...(Us) == 0) {
            return std::apply([e](auto*... s) { return std::tuple<Ts&...>(s->get(e)...); }, m_storages);
        } else if constexpr (sizeof...(Us) == 1) {
            static_assert(detail::index_of<Us..., Ts...>() < sizeof...(Ts), "component not part of this view");
            return (std::get<detail::index_of<Us..., Ts...>()>(m_storages)->get(e));
        } else {
            return std::tuple<decltype(get<Us>(e))...>(get<Us>(e)...);
        }
    }

    // Calls func(entity, Ts&...) or func(Ts&...) for every match, last dense element of the leading
    // storage first.
    template <class Func>
    void each(Func func) const
    {
        for (const entity e : *this) {
            if constexpr (std::is_invocable_v<Func&, entity, Ts&...>) {
                std::apply([&](auto&... c) { func(e, c...); }, get(e));
            } else {
                static_assert(std::is_invocable_v<Func&, Ts&...>,
                              "each takes (ecs::entity, Components&...) or (Components&...)");
                std::apply(func, get(e));
            }
        }
    }

private:
    template <class Func, std::size_t... I>
    bool visit_found(entity e, std::size_t lead_pos, Func& func, std::index_sequence<I...>) const
    {
        const u32 pos[] = {position_in(*std::get<I>(m_storages), e, lead_pos)...};
        if (((pos[I] == sparse_set::tombstone) || ...)) return false;
        func(std::get<I>(m_storages)->at(pos[I])...);
        return true;
    }

    u32 position_in(const sparse_set& storage, entity e, std::size_t lead_pos) const
    {
        return &storage == m_lead ? static_cast<u32>(lead_pos) : storage.find(e);
    }

    std::tuple<detail::storage_for<Ts>*...> m_storages;
    std::tuple<const detail::storage_for<const Xs>*...> m_excluded;
    const sparse_set* m_lead = nullptr;
};

} // namespace ecs
