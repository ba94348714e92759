/*
 * Reads a drag payload's bytes back into a card index, refusing a null pointer or any size other
 * than one i32.
 */
#include "Simulation/FieldSim/Client/DeckReorder.h"

#include <cstring>

std::optional<i32> DeckPayloadIndex(const void* data, int size) {
    if (data == nullptr || size != static_cast<int>(sizeof(i32))) return std::nullopt;
    i32 index = 0;
    std::memcpy(&index, data, sizeof(i32));
    return index;
}
