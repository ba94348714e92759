#pragma once
// The last `capacity` samples of one kind (server stage timings, frame times) for the timing graphs.
// Samples are appended until the buffer is full; after that each new sample overwrites the oldest and
// the cursor moves on, so reading from the cursor onwards (wrapping) goes from oldest to newest. A
// plot reads the items as one strided array with the cursor as its offset.
#include <cstddef>
#include <vector>

#include "Engine/Types.h"

template <class T>
class RingBuffer {
public:
    // A capacity of 0 or less holds nothing: every sample is dropped.
    explicit RingBuffer(i32 capacity) : m_capacity(capacity > 0 ? capacity : 0) { m_items.reserve(static_cast<std::size_t>(m_capacity)); }

    void Add(const T& sample) {
        if (m_capacity == 0) return;
        if (Size() < m_capacity) {
            m_items.push_back(sample);
            return;
        }
        m_items[static_cast<std::size_t>(m_cursor)] = sample;
        m_cursor = (m_cursor + 1) % Size();
    }

    i32 Capacity() const { return m_capacity; }
    i32 Size() const { return static_cast<i32>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    // Index of the oldest item in storage order.
    i32 Cursor() const { return m_cursor; }
    // The items in storage order (not age order); start reading at Cursor().
    const T* Data() const { return m_items.data(); }
    // The i-th oldest item, 0 <= i < Size().
    const T& Oldest(i32 i) const { return m_items[static_cast<std::size_t>((m_cursor + i) % Size())]; }
    // The latest sample; the buffer must not be empty.
    const T& Newest() const { return Oldest(Size() - 1); }

private:
    i32 m_capacity;
    i32 m_cursor = 0;
    std::vector<T> m_items;
};
