/*
 * Checks that GuiPointer, fed the SDL events of one window, overrides the pointer position the GUI
 * back end wrote for the frame. PointerAfterFrames runs each case in a fresh GUI context. For each
 * frame it hands every event to Collect with the game's window id, writes BACK_END into
 * io.MousePos as the back end would, then calls Place and records the result. A recorded BACK_END
 * means Place changed nothing; any other point shows what GuiPointer kept across frames.
 */
#include "Engine/GuiPointer.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <string>
#include <vector>

#include "support/HeadlessGuiContext.h"

namespace {

// Only whether an event's window id equals the one passed to Collect matters, so the two values
// need only differ. Key events leave their window id at zero, which matches neither.
constexpr Uint32 GAME = 3;   // the game's window
constexpr Uint32 OTHER = 4;  // any other

// The event is zeroed first, so every field the helper does not set reads as zero.
SDL_Event Motion(Uint32 window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Always the left button: the cases only look at where a press or release puts the pointer.
SDL_Event Button(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event WindowEvent(Uint32 window, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    // The window event id is held in a Uint8 field, hence the cast.
    event.window.event = static_cast<Uint8>(what);
    return event;
}

SDL_Event Key() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    return event;
}

// Expected after the game window reports a leave, and until a motion of that window puts the
// pointer back.
const ImVec2 NOWHERE(-FLT_MAX, -FLT_MAX);
const ImVec2 BACK_END(7.0f, 9.0f);  // what the back end read this frame, stale or not

// The GUI's pointer after each frame of events in turn, from a fresh start: each frame the back end
// first puts its own reading, then the pointer is placed.
std::vector<ImVec2> PointerAfterFrames(const std::vector<std::vector<SDL_Event>>& frames) {
    // A new context and a new GuiPointer for each call keep state from carrying from one case to
    // the next.
    CreateHeadlessGuiContext(ImVec2(800, 600));
    GuiPointer pointer;
    std::vector<ImVec2> out;
    for (const std::vector<SDL_Event>& events : frames) {
        for (const SDL_Event& event : events) pointer.Collect(event, GAME);
        ImGuiIO& io = ImGui::GetIO();
        // Written before every Place, so a frame that expects BACK_END shows that Place left the
        // position alone.
        io.MousePos = BACK_END;
        pointer.Place(io);
        out.push_back(io.MousePos);
    }
    ImGui::DestroyContext();
    return out;
}

TEST(GuiPointer, TheGuiPointerIsWhereTheWindowsLastMouseEventPutIt) {
    struct Case {
        const char* name;
        std::vector<std::vector<SDL_Event>> frames;
        std::vector<ImVec2> expected;  // after each frame
    };
    const Case cases[] = {
        {"no event of the window yet: the back end's reading stands", {{}, {Key(), Motion(OTHER, 50, 60)}}, {BACK_END, BACK_END}},
        {"the last motion of a frame counts", {{Motion(GAME, 10, 20), Motion(GAME, 30, 40)}}, {ImVec2(30, 40)}},
        {"a press and a release put it at their own points",
         {{Motion(GAME, 10, 20), Button(SDL_MOUSEBUTTONDOWN, GAME, 11, 21)}, {Button(SDL_MOUSEBUTTONUP, GAME, 12, 22)}},
         {ImVec2(11, 21), ImVec2(12, 22)}},
        // The fault: held still after a press, then warped on, while the back end still read the press
        // point.
        {"frames without events keep it where it was",
         {{Button(SDL_MOUSEBUTTONDOWN, GAME, 552, 473)}, {}, {}, {Motion(GAME, 700, 500)}, {}, {Motion(GAME, 1272, 713)}},
         {ImVec2(552, 473), ImVec2(552, 473), ImVec2(552, 473), ImVec2(700, 500), ImVec2(700, 500), ImVec2(1272, 713)}},
        {"a point beyond the window's edges is kept as it is", {{Motion(GAME, -30, 900)}}, {ImVec2(-30, 900)}},
        {"other windows' events leave it", {{Motion(GAME, 10, 20), Motion(OTHER, 90, 90), Button(SDL_MOUSEBUTTONDOWN, OTHER, 91, 91)}},
         {ImVec2(10, 20)}},
        {"out of the window it is nowhere, until it comes back",
         {{Motion(GAME, 10, 20), WindowEvent(GAME, SDL_WINDOWEVENT_LEAVE)}, {}, {WindowEvent(GAME, SDL_WINDOWEVENT_ENTER)}, {Motion(GAME, 1, 2)}},
         {NOWHERE, NOWHERE, NOWHERE, ImVec2(1, 2)}},
        {"another window's leave, or another window event, leaves it",
         {{Motion(GAME, 10, 20), WindowEvent(OTHER, SDL_WINDOWEVENT_LEAVE), WindowEvent(GAME, SDL_WINDOWEVENT_FOCUS_LOST)}}, {ImVec2(10, 20)}},
    };
    for (const Case& c : cases) {
        const std::vector<ImVec2> got = PointerAfterFrames(c.frames);
        // Asserted rather than expected, so the loop below never indexes past either vector.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        // Exact comparison holds because every expected coordinate is either a whole number
        // carried over from an event or -FLT_MAX.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].x == c.expected[i].x && got[i].y == c.expected[i].y)
                << c.name << ", frame " << i << ": (" << got[i].x << ", " << got[i].y << "), expected (" << c.expected[i].x << ", " << c.expected[i].y
                << ")";
    }
}

}  // namespace
