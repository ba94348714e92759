#pragma once
// The "Division deck" window: one card per living division of the player, centred on the bottom edge
// of the display. A click selects (Ctrl adds), a double click selects and asks the camera to find the
// division, and a card dragged onto another takes its place.
#include <optional>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Rect.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"

inline constexpr const char* DIVISION_DECK_TITLE = "Division deck";
inline constexpr const char* LOG_DECK_DOUBLE_CLICK = "CLIENT DEBUG: double click %s\n";
inline constexpr const char* LOG_DECK_CLICK = "CLIENT DEBUG: %s\n";

struct DeckFrame {
    // Where the window was drawn this frame; none when the deck is empty (nothing is drawn). The minimap
    // sizes itself from this, never from a window the GUI merely remembers.
    std::optional<Rect> window;
    // A double-clicked card's division: centre the camera on its centre of mass.
    std::optional<ecs::entity> centre_on;
    // A click changed the selection: what the screen copied of it after the last tick is out of date.
    bool selection_changed = false;
};

// Draws the deck for this frame (inside a GUI frame) and applies the player's clicks and drops to the
// deck and the selection. The battle screen passes its cards (m_deck) and its selected divisions
// (m_selected_div_ids), centres the camera on DeckFrame::centre_on's centre of mass, and hands
// DeckFrame::window to DrawMinimap in the same frame.
DeckFrame DrawDivisionDeck(std::vector<DeckEntry>& deck, std::vector<ecs::entity>& selection);
