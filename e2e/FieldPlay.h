#pragma once
// How the run's player plays on the battle screen: where the field shows between the windows, drags,
// boxes and deck clicks as script actions, and what the player reads off the screen to check them.
#include <SDL.h>
#include <glm/vec2.hpp>

#include <functional>
#include <optional>
#include <vector>

#include "ECS/Entity.h"
#include "ECS/Registry.h"
#include "Engine/Camera.h"
#include "Engine/Rect.h"
#include "Engine/Segment.h"
#include "Player.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

class FieldSimClient;

inline constexpr const char* DECK = "Division deck";

// The battle screen on top (the run checks it is there).
const FieldSimClient& B(const Player& player);

// The part of the window where the field shows: below the windows at the top, above the deck.
Rect FreeField();
// The window pixels around a world rectangle.
Rect ScreenRect(const FieldSimClient& battle, const Rect& world);
bool Contains(const Rect& outer, const Rect& inner);

// A fixed point as a script point.
InputScript::Point Fixed(std::function<glm::vec2()> p);

// A press of `button` at `from`, moved to `to` with the button held until the screen counts the drag
// (for the right button: until the order preview shows), then let go. `while_held` runs in between.
void Drag(InputScript& script, const Player& player, Uint8 button, InputScript::Point from, InputScript::Point to,
          std::function<void()> while_held = {});
// A left-button box over the world rectangle, from its top-left to its bottom-right corner.
void BoxDrag(InputScript& script, const Player& player, std::function<Rect()> world);

// A segment moved onto whole window pixels, as a pointer can only point at those.
Segment OnPixels(const FieldSimClient& battle, const Segment& s);
// Window pixels of world points that the field shows (inside the free field, under no window).
std::vector<glm::vec2> VisiblePixels(const FieldSimClient& battle, const std::vector<glm::vec2>& world);

// The camera after `notches` wheel notches away from the player (negative: toward).
Camera Wheeled(Camera camera, int notches);
bool SameView(const Camera& a, glm::vec2 view);

// Deck card i: where the window draws it (cards of 75 × 100 pixels with one pixel between them, as many
// to a row as the window holds), and the GUI id of its selectable.
struct Card {
    glm::vec2 centre;
    unsigned id;
};
std::optional<Card> CardOf(const FieldSimClient& battle, size_t i);
void ClickCard(InputScript& script, const Player& player, size_t i);
// A double click on a card: two clicks two frames apart, as fast as the harness acts between frames. The
// GUI's double-click time (a person's setting) is made long enough for two frames of this machine, and
// given back afterwards.
void DoubleClickCard(InputScript& script, const Player& player, std::function<size_t()> card);
// The deck's divisions, card by card.
std::vector<ecs::entity> DeckDivisions(const FieldSimClient& battle);

// The middle points of the four edges of the formations of a team's markers.
std::vector<glm::vec2> MarkerEdgePoints(const FieldSimClient& battle, i32 team);
// True when the queue holds an order of the player's divisions that `before` did not.
bool NewPlayerOrders(const FieldSimClient& battle, const std::vector<SimCommandEntry>& before);
// Every division's front lies on the drawn line, facing along it.
bool FrontsOnLine(const ecs::registry& reg, const std::vector<ecs::entity>& divisions, const Segment& drawn);
