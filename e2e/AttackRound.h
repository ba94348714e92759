#pragma once
// One round of the player's orders in a fast-forwarded battle, given as a player gives them: the battle
// is paused, a click on the minimap brings the enemy division nearest the player's army into view, a
// right click on one of its soldiers sends every selected division at it, and the battle goes on.
//
// The window is widened for the round: the minimap only has room beside the division deck on a wide
// display. Afterwards it goes back to `after`, the size the fast forward runs at.
#include <SDL.h>
#include <glm/vec2.hpp>

#include <string>

#include "ECS/Entity.h"
#include "GuiClick.h"

class Engine;
class FieldSimClient;
class Scenario;

class AttackRound {
public:
    // The size the window has while orders are given: wide enough for the deck and the minimap, tall
    // enough that the middle of the field shows above the deck.
    static constexpr int WIDTH = 1400;
    static constexpr int HEIGHT = 600;

    AttackRound(Scenario& run, glm::ivec2 after) : m_run(run), m_after(after) {}

    // Once per frame from the frame hook while the round runs; true when it is over (orders given, or
    // nobody left to give them to or against). Failed steps are recorded as checks of the run.
    bool Step(Engine& engine, FieldSimClient& battle);

    // Rounds whose attack reached the command queue.
    int Given() const { return m_given; }

private:
    enum class Phase { WIDEN, FIND, CENTRE, AIM, RELEASE, VERIFY };

    bool Finish(Engine& engine, FieldSimClient& battle);

    Scenario& m_run;
    glm::ivec2 m_after;
    Phase m_phase = Phase::WIDEN;
    int m_frames = 0;  // frames spent in the current phase
    ecs::entity m_target = ecs::null;    // the enemy division brought into view
    ecs::entity m_attacked = ecs::null;  // the enemy division under the pointer when it was clicked
    glm::vec2 m_click{0.0f};
    GuiClick m_minimap;
    int m_given = 0;
};
