#pragma once
// Moving a division card to another place of the deck by drag and drop. The drop is only recorded
// while the cards are drawn and applied after the last card, so the deck never changes under the loop
// that walks it; and a payload that no longer names a card (the card was erased while it was being
// dragged) is ignored.
#include <algorithm>
#include <optional>
#include <vector>

#include "Engine/Types.h"

// The drag-and-drop payload type of a card: its deck index as a 4-byte int.
inline constexpr const char* DECK_CARD_PAYLOAD = "ItemIndex";

// The card index carried by a payload's bytes; none unless it is exactly one int.
std::optional<i32> DeckPayloadIndex(const void* data, int size);

// Moves the item at `from` to `to`; the items in between shift one place toward `from`, so the others
// keep their order. Nothing happens, and false is returned, unless both indices are inside the list and
// differ.
template <class T>
bool MoveCard(std::vector<T>& deck, i32 from, i32 to) {
    const i32 n = static_cast<i32>(deck.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return false;
    const auto first = deck.begin();
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    else std::rotate(first + to, first + from, first + from + 1);
    return true;
}

// The drop of the current frame, if any: recorded by the card it landed on, applied after the loop.
struct PendingCardMove {
    std::optional<i32> from;
    i32 to = 0;

    void Record(i32 from_index, i32 to_index) {
        from = from_index;
        to = to_index;
    }
    template <class T>
    bool Apply(std::vector<T>& deck) {
        const bool moved = from.has_value() && MoveCard(deck, *from, to);
        from.reset();
        return moved;
    }
};
