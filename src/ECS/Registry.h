#pragma once
// The entity registry: entities and one sparse-set storage per component type.
//
// Threads. Structural changes (create, destroy, emplace, remove, creating a storage) happen on the main
// thread while no worker runs. Reads — get, try_get, all_of, any_of, valid, a const storage<T>(), views
// of storages that exist — never change the registry and are safe from worker threads meanwhile.
// A storage is created by storage<T>(), reserve_storage<Ts...>(), emplace or a non-const view; creating
// one from another thread than the registry's owner is a broken invariant (asserted). The battle
// reserves every storage it uses when its registry is built, so that worker threads only ever find them.
#include <cstddef>
#include <memory>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ECS/Assert.h"
#include "ECS/Entity.h"
#include "ECS/SparseSet.h"
#include "ECS/TypeInfo.h"
#include "ECS/View.h"

namespace ecs {

class registry {
public:
    registry() : m_owner(std::this_thread::get_id()) {}
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;
    registry(registry&&) = default;
    registry& operator=(registry&&) = default;

    // --- Entities ---------------------------------------------------------------------------------

    // A new entity: a recycled slot (its version bumped by destroy) or the next index. Index 0xFFFFF is
    // never handed out; running out of indices is asserted.
    entity create()
    {
        if (!m_free.empty()) {
            const u32 index = m_free.back();
            m_free.pop_back();
            m_slots[index] = make_entity(index, to_version(m_slots[index]));
            return m_slots[index];
        }
        ECS_ASSERT(m_slots.size() < max_index, "registry is full (2^20 - 1 entities)");
        const entity e = make_entity(static_cast<u32>(m_slots.size()), 0);
        m_slots.push_back(e);
        return e;
    }

    // Removes every component of e and frees its slot; a later create reuses it with the next version.
    void destroy(entity e)
    {
        ECS_ASSERT(valid(e), "destroy of an invalid entity");
        for (auto& pool : m_pools)
            if (pool) pool->remove(e);
        const u32 index = to_index(e);
        // A freed slot keeps the next version under the reserved index, so no id matches it until reuse.
        m_slots[index] = make_entity(max_index, to_version(e) + 1);
        m_free.push_back(index);
    }

    // e was created by this registry and not destroyed since (its version is current).
    bool valid(entity e) const noexcept
    {
        const u32 index = to_index(e);
        return index < m_slots.size() && m_slots[index] == e;
    }

    // Number of live entities.
    std::size_t alive() const noexcept { return m_slots.size() - m_free.size(); }

    // --- Storages ---------------------------------------------------------------------------------

    // The storage of T, created on first use (owner thread only).
    template <class T>
    basic_storage<std::remove_const_t<T>>& storage()
    {
        using U = std::remove_const_t<T>;
        const u32 id = type_id<U>();
        if (id >= m_pools.size() || !m_pools[id]) {
            ECS_ASSERT(std::this_thread::get_id() == m_owner,
                       "component storage created outside the registry's thread; reserve it up front");
            if (id >= m_pools.size()) m_pools.resize(id + 1);
            m_pools[id] = std::make_unique<basic_storage<U>>();
        }
        return static_cast<basic_storage<U>&>(*m_pools[id]);
    }

    // The storage of T, or an empty one when T has never been stored here. Never creates anything.
    template <class T>
    const basic_storage<std::remove_const_t<T>>& storage() const
    {
        using U = std::remove_const_t<T>;
        if (const auto* pool = find<U>()) return *pool;
        return empty_storage<U>();
    }

    template <class... Ts>
    void reserve_storage()
    {
        (storage<Ts>(), ...);
    }

    // --- Components -------------------------------------------------------------------------------

    template <class T, class... Args>
    T& emplace(entity e, Args&&... args)
    {
        ECS_ASSERT(valid(e), "emplace on an invalid entity");
        return storage<T>().emplace(e, std::forward<Args>(args)...);
    }

    template <class T, class... Args>
    T& emplace_or_replace(entity e, Args&&... args)
    {
        auto& s = storage<T>();
        if (s.contains(e)) return s.get(e) = T(std::forward<Args>(args)...);
        return emplace<T>(e, std::forward<Args>(args)...);
    }

    // Removes the listed components that e has; returns how many were removed.
    template <class... Ts>
    std::size_t remove(entity e)
    {
        static_assert(sizeof...(Ts) > 0);
        return (std::size_t{0} + ... + remove_one<Ts>(e));
    }

    // get<T>(e) is a reference; get<A, B>(e) a tuple of references. Asserts when a component is missing.
    template <class... Ts>
    decltype(auto) get(entity e)
    {
        if constexpr (sizeof...(Ts) == 1) {
            return (get_one<Ts...>(e));
        } else {
            return std::tuple<Ts&...>(get_one<Ts>(e)...);
        }
    }
    template <class... Ts>
    decltype(auto) get(entity e) const
    {
        if constexpr (sizeof...(Ts) == 1) {
            return (get_one<Ts...>(e));
        } else {
            return std::tuple<const std::remove_const_t<Ts>&...>(get_one<Ts>(e)...);
        }
    }

    template <class T>
    T* try_get(entity e)
    {
        return const_cast<T*>(std::as_const(*this).template try_get<T>(e));
    }
    template <class T>
    const std::remove_const_t<T>* try_get(entity e) const
    {
        const auto* pool = find<std::remove_const_t<T>>();
        return pool ? pool->try_get(e) : nullptr;
    }

    template <class... Ts>
    bool all_of(entity e) const
    {
        return (has<Ts>(e) && ...);
    }
    template <class... Ts>
    bool any_of(entity e) const
    {
        return (has<Ts>(e) || ...);
    }

    // --- Views ------------------------------------------------------------------------------------

    // Entities with every Ts and none of the excluded types. Creates missing storages (owner thread).
    template <class... Ts, class... Xs>
    basic_view<std::tuple<Ts...>, exclude_t<Xs...>> view(exclude_t<Xs...> = {})
    {
        return {storage<Ts>()..., std::as_const(*this).storage<Xs>()...};
    }

    // On a const registry every component of the view is const. Never creates anything.
    template <class... Ts, class... Xs>
    basic_view<std::tuple<const Ts...>, exclude_t<Xs...>> view(exclude_t<Xs...> = {}) const
    {
        return {storage<Ts>()..., storage<Xs>()...};
    }

private:
    template <class U>
    const basic_storage<U>* find() const noexcept
    {
        const u32 id = type_id<U>();
        if (id >= m_pools.size() || !m_pools[id]) return nullptr;
        return static_cast<const basic_storage<U>*>(m_pools[id].get());
    }

    template <class U>
    static const basic_storage<U>& empty_storage()
    {
        static const basic_storage<U> empty;
        return empty;
    }

    template <class T>
    const std::remove_const_t<T>& get_one(entity e) const
    {
        using U = std::remove_const_t<T>;
        const auto* pool = find<U>();
        if (!pool) [[unlikely]]
            detail::MissingComponent(to_integral(e), type_name<U>());
        return pool->get(e);
    }
    template <class T>
    T& get_one(entity e)
    {
        return const_cast<T&>(std::as_const(*this).template get_one<T>(e));
    }

    template <class T>
    bool has(entity e) const
    {
        const auto* pool = find<std::remove_const_t<T>>();
        return pool && pool->contains(e);
    }

    template <class T>
    std::size_t remove_one(entity e)
    {
        auto* pool = const_cast<basic_storage<std::remove_const_t<T>>*>(find<std::remove_const_t<T>>());
        return pool && pool->remove(e) ? 1 : 0;
    }

    std::thread::id m_owner;
    std::vector<entity> m_slots;                       // current id of every index (freed: reserved index)
    std::vector<u32> m_free;                           // destroyed indices, reused last-in first-out
    std::vector<std::unique_ptr<sparse_set>> m_pools;  // by type_id
};

} // namespace ecs
