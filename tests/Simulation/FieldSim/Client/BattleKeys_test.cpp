/*
 * Checks the battle screen's keyboard and wheel handling. F12 and Escape are acted on when
 * released and are gathered per frame into BattleKeyEdges. Space shows markers while held, the
 * panning keys move the camera unless the GUI holds the keyboard, and the wheel zooms by one step
 * unless the GUI holds the mouse. Held keys are given as a byte array indexed by scancode, one
 * entry per key.
 */
#include "Simulation/FieldSim/Client/BattleKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Engine/Camera.h"

namespace {

// Builds a bare key event; the pressed or released state follows the type, and repeat marks
// auto-repeated key-down events, which the F12 case expects to change nothing.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

TEST(BattleKeys, F12AndEscapeActWhenTheKeyIsReleased) {
    // Each inner list is one frame's events; the debug menu starts open. `cancelled` is the frames in
    // which Escape cancels a drag.
    struct Case {
        const char* name;
        std::vector<std::vector<SDL_Event>> frames;
        std::vector<bool> menu_after;
        std::vector<bool> cancelled;
    };
    const Case cases[] = {
        {"press, hold with repeats, release, press, release",
         {{Key(SDL_KEYDOWN, SDL_SCANCODE_F12)},
          {Key(SDL_KEYDOWN, SDL_SCANCODE_F12, 1), Key(SDL_KEYDOWN, SDL_SCANCODE_F12, 1)},
          {Key(SDL_KEYUP, SDL_SCANCODE_F12)},
          {},
          {Key(SDL_KEYDOWN, SDL_SCANCODE_F12)},
          {Key(SDL_KEYUP, SDL_SCANCODE_F12)}},
         {true, true, false, false, false, true},
         {false, false, false, false, false, false}},
        {"two presses within one frame toggle twice",
         {{Key(SDL_KEYDOWN, SDL_SCANCODE_F12), Key(SDL_KEYUP, SDL_SCANCODE_F12), Key(SDL_KEYDOWN, SDL_SCANCODE_F12),
           Key(SDL_KEYUP, SDL_SCANCODE_F12)}},
         {true},
         {false}},
        {"Escape held, then let go",
         {{Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)}, {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1)}, {Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)}, {}},
         {true, true, true, true},
         {false, false, true, false}},
        {"other keys do nothing",
         {{Key(SDL_KEYDOWN, SDL_SCANCODE_F11), Key(SDL_KEYUP, SDL_SCANCODE_F11), Key(SDL_KEYUP, SDL_SCANCODE_SPACE)}},
         {true},
         {false}},
    };
    for (const Case& c : cases) {
        bool menu = true;
        BattleKeyEdges edges;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            // Edges are cleared before each frame, so a flag set by one frame's events never
            // carries into the next; the Escape case checks that cancel_drag is false again on the
            // frame after the release.
            edges.Clear();
            for (const SDL_Event& e : c.frames[f]) edges.Collect(e);
            // toggle_debug_menu is a single flag, so two full presses in one frame must cancel out
            // to false and leave the menu open.
            if (edges.toggle_debug_menu) menu = !menu;
            EXPECT_EQ(menu, c.menu_after[f]) << c.name << ", frame " << f;
            EXPECT_EQ(edges.cancel_drag, c.cancelled[f]) << c.name << ", frame " << f;
        }
    }
}

TEST(BattleKeys, SpaceShowsMarkersAndRebuildsThemOnlyWhenTheyAppear) {
    std::array<u8, SDL_NUM_SCANCODES> keys{};
    const std::vector<bool> space{false, true, true, true, false, true};
    // A rebuild is expected only on frames where Space goes from up to down, frames 1 and 5, and
    // not while it stays held.
    const std::vector<bool> rebuild{false, true, false, false, false, true};
    const std::vector<bool> shown{false, true, true, true, false, true};
    bool show = false;
    for (std::size_t f = 0; f < space.size(); ++f) {
        keys[SDL_SCANCODE_SPACE] = space[f] ? 1 : 0;
        // UpdateMarkerVisibility updates show in place and returns whether the markers must be
        // rebuilt.
        EXPECT_EQ(UpdateMarkerVisibility(IsShowMarkersHeld(keys.data()), show), rebuild[f]) << "frame " << f;
        EXPECT_EQ(show, shown[f]) << "frame " << f;
    }
}

TEST(BattleKeys, PanningKeysUnlessTheGuiHasTheKeyboard) {
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> held;
        bool gui;
        glm::vec2 moved;
    };
    // View 400 wide, 1000 ms: a quarter of the width.
    const Case cases[] = {
        {"W", {SDL_SCANCODE_W}, false, {0, -100}},
        {"Up", {SDL_SCANCODE_UP}, false, {0, -100}},
        {"D and Down", {SDL_SCANCODE_D, SDL_SCANCODE_DOWN}, false, {100, 100}},
        {"A and Left count once", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, false, {-100, 0}},
        {"W and S cancel", {SDL_SCANCODE_W, SDL_SCANCODE_S}, false, {0, 0}},
        {"GUI has the keyboard", {SDL_SCANCODE_W}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        std::array<u8, SDL_NUM_SCANCODES> keys{};
        for (const SDL_Scancode k : c.held) keys[k] = 1;
        // A fresh camera at the origin for each case, so the position read back is the move
        // itself.
        Camera camera({0, 0, 0}, 800, 600);
        camera.SetViewSize({400, 300});
        PanWithKeys(camera, 1000.0f, keys.data(), c.gui);
        EXPECT_FLOAT_EQ(camera.GetPosition().x, c.moved.x) << c.name;
        EXPECT_FLOAT_EQ(camera.GetPosition().y, c.moved.y) << c.name;
    }
}

}  // namespace

namespace {

TEST(BattleKeys, WheelZoomsOneStepUnlessTheGuiHasTheMouse) {
    struct Case {
        const char* name;
        float wheel;
        bool gui;
        bool zoomed;
        int narrower;  // +1 the view shrinks (in), -1 it grows (out), 0 unchanged
    };
    const Case cases[] = {
        {"up zooms in", 1.0f, false, true, 1},
        {"several steps up are still one step", 3.0f, false, true, 1},
        {"down zooms out", -1.0f, false, true, -1},
        {"no wheel", 0.0f, false, false, 0},
        {"over a window", 1.0f, true, false, 0},
        {"not a number", std::nanf(""), false, false, 0},
    };
    // The view starts 400 by 210; one_in is the same camera after Zoom(-1.0f) and gives the height
    // expected after one step in, so wheel up maps to a negative zoom argument.
    Camera reference({0, 0, 0}, 1900, 1000);
    reference.SetViewSize({400, 210});
    Camera one_in = reference;
    one_in.Zoom(-1.0f);
    for (const Case& c : cases) {
        Camera camera = reference;
        EXPECT_EQ(ZoomWithWheel(camera, c.wheel, c.gui), c.zoomed) << c.name;
        const float h = camera.GetViewSize().y;
        const float expected = c.narrower > 0 ? one_in.GetViewSize().y : 210.0f;
        // Zooming out is only checked to widen the view, not by how much.
        if (c.narrower < 0) {
            EXPECT_GT(h, 210.0f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(h, expected) << c.name;
        }
    }
}

}  // namespace
