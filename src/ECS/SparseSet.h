#pragma once
// Sparse sets: the registry's per-component storage.
//
// Sections: reverse_iterator (index-based walk), sparse_set (entities only), basic_storage<T>.
//
// A sparse set keeps its entities in a dense array in insertion order and maps an entity's index to
// its dense position through paged sparse arrays. Removal is swap-and-pop: the last element moves into
// the hole. Walks go from the last dense element to the first, so removing the element being visited
// never skips or repeats another one. Reads (contains, index, get) touch no mutable state and are safe
// from any number of threads while nothing is added or removed.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "ECS/Assert.h"
#include "ECS/Entity.h"
#include "ECS/TypeInfo.h"

namespace ecs {

// Walks a dense entity array from its last element to its first by position, so that it survives
// appends (which may move the array) and the removal of the element just visited.
class reverse_entity_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = entity;
    using difference_type = std::ptrdiff_t;
    using pointer = const entity*;
    using reference = entity;

    reverse_entity_iterator() = default;
    reverse_entity_iterator(const std::vector<entity>* dense, std::size_t remaining)
        : m_dense(dense), m_remaining(remaining) {}

    entity operator*() const { return (*m_dense)[m_remaining - 1]; }
    reverse_entity_iterator& operator++()
    {
        // A removal during the walk shrinks the array; never step past its new end.
        if (m_remaining > m_dense->size()) m_remaining = m_dense->size() + 1;
        --m_remaining;
        return *this;
    }
    reverse_entity_iterator operator++(int)
    {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const reverse_entity_iterator& other) const { return m_remaining == other.m_remaining; }

private:
    const std::vector<entity>* m_dense = nullptr;
    std::size_t m_remaining = 0; // elements not yet passed; the current one is m_remaining - 1
};

class sparse_set {
public:
    static constexpr u32 page_size = 4096;
    static constexpr u32 tombstone = 0xFFFFFFFFu;

    sparse_set() = default;
    sparse_set(const sparse_set&) = delete;
    sparse_set& operator=(const sparse_set&) = delete;
    virtual ~sparse_set() = default;

    bool contains(entity e) const noexcept { return find(e) != tombstone; }

    // Dense position of a contained entity.
    std::size_t index(entity e) const
    {
        const u32 pos = find(e);
        ECS_ASSERT(pos != tombstone, "entity not in this storage");
        return pos;
    }

    // Dense position of e, or tombstone when e is not here: one look-up answers both questions, which
    // the per-entity loops of a tick ask for every neighbour they read.
    u32 find(entity e) const noexcept
    {
        const u32 pos = position(e);
        return pos != tombstone && m_dense[pos] == e ? pos : tombstone;
    }

    std::size_t size() const noexcept { return m_dense.size(); }
    bool empty() const noexcept { return m_dense.empty(); }

    // The dense array in insertion order (parallel loops split it into index ranges).
    std::span<const entity> data() const noexcept { return m_dense; }

    // Last inserted first.
    reverse_entity_iterator begin() const noexcept { return {&m_dense, m_dense.size()}; }
    reverse_entity_iterator end() const noexcept { return {&m_dense, 0}; }

    // Removes e if present; returns whether it was. Used by the registry for any component type.
    virtual bool remove(entity e) = 0;

protected:
    void push(entity e)
    {
        ECS_ASSERT(!is_null(e), "null entity cannot be stored");
        ECS_ASSERT(!contains(e), "entity already in this storage");
        u32& slot = sparse_slot(to_index(e));
        m_dense.push_back(e);
        slot = static_cast<u32>(m_dense.size() - 1);
    }

    // Moves the last entity into e's place and shrinks the dense array by one.
    void swap_and_pop(entity e)
    {
        const u32 pos = position(e);
        const entity last = m_dense.back();
        m_dense[pos] = last;
        *find_slot(to_index(last)) = pos;
        *find_slot(to_index(e)) = tombstone;
        m_dense.pop_back();
    }

private:
    u32 position(entity e) const noexcept
    {
        const u32* slot = find_slot(to_index(e));
        return slot ? *slot : tombstone;
    }

    const u32* find_slot(u32 index) const noexcept
    {
        const u32 page = index / page_size;
        if (page >= m_sparse.size() || !m_sparse[page]) return nullptr;
        return &m_sparse[page][index % page_size];
    }
    u32* find_slot(u32 index) noexcept
    {
        return const_cast<u32*>(std::as_const(*this).find_slot(index));
    }

    u32& sparse_slot(u32 index)
    {
        const u32 page = index / page_size;
        if (page >= m_sparse.size()) m_sparse.resize(page + 1);
        if (!m_sparse[page]) {
            m_sparse[page] = std::make_unique<u32[]>(page_size);
            std::fill_n(m_sparse[page].get(), page_size, tombstone);
        }
        return m_sparse[page][index % page_size];
    }

    std::vector<std::unique_ptr<u32[]>> m_sparse;
    std::vector<entity> m_dense;
};

// A sparse set with one T per entity, stored in the dense order. Components live in fixed pages, so a
// reference stays valid while other entities gain the same component; removing a component moves the
// last one into its place (references to those two are invalidated).
template <class T>
class basic_storage final : public sparse_set {
public:
    using value_type = T;
    static constexpr std::size_t component_page = 1024;

    basic_storage() = default;
    ~basic_storage() override
    {
        for (std::size_t i = 0; i < size(); ++i) std::destroy_at(element(i));
        std::allocator<T> alloc;
        for (T* page : m_pages) alloc.deallocate(page, component_page);
    }

    template <class... Args>
    T& emplace(entity e, Args&&... args)
    {
        ECS_ASSERT(!contains(e), "entity already has this component");
        const std::size_t pos = size();
        if (pos / component_page >= m_pages.size()) m_pages.push_back(std::allocator<T>{}.allocate(component_page));
        // Parenthesised construction also initialises aggregates (and allows their usual conversions).
        T* value = std::construct_at(element(pos), std::forward<Args>(args)...);
        try {
            push(e);
        } catch (...) {
            std::destroy_at(value);
            throw;
        }
        return *value;
    }

    bool remove(entity e) override
    {
        if (!contains(e)) return false;
        const std::size_t pos = index(e);
        const std::size_t last = size() - 1;
        if (pos != last) *element(pos) = std::move(*element(last));
        std::destroy_at(element(last));
        swap_and_pop(e);
        return true;
    }

    T& get(entity e) { return const_cast<T&>(std::as_const(*this).get(e)); }
    const T& get(entity e) const
    {
        const u32 pos = find(e);
        if (pos == tombstone) [[unlikely]]
            detail::MissingComponent(to_integral(e), type_name<T>());
        return *element(pos);
    }

    T* try_get(entity e) { return const_cast<T*>(std::as_const(*this).try_get(e)); }
    const T* try_get(entity e) const
    {
        const u32 pos = find(e);
        return pos == tombstone ? nullptr : element(pos);
    }

    // The component at a dense position (below size()), as found by `find`.
    T& at(std::size_t pos) { return *element(pos); }
    const T& at(std::size_t pos) const { return *element(pos); }

private:
    T* element(std::size_t pos) const { return m_pages[pos / component_page] + pos % component_page; }

    std::vector<T*> m_pages;
};

} // namespace ecs
