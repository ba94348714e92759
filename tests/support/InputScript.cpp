/*
 * Plays a queue of actions, one pass per frame hook, where each action is a callable that returns
 * true once it is finished. The public builders wrap a step in such a callable and push it with
 * Add. Composite builders such as ClickLabel, ClickGui and PressSeen only chain simpler ones. Step
 * runs the front action, pops it when done and carries on in the same frame, stopping at the first
 * action that wants another frame. Fail sets a flag that Step checks after each call before
 * emptying the queue.
 */
#include "support/InputScript.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "support/GuiReadback.h"
#include "support/RealInput.h"

InputScript& InputScript::Add(Action action) {
    m_actions.push_back(std::move(action));
    return *this;
}

void InputScript::Fail(const std::string& what) {
    // The failing action is still running: Step drops the rest once it has returned.
    m_failed = true;
    if (m_failure) m_failure(what);
}

// After every call the failure flag is checked first, so a failing action ends the script whatever
// it returned, and Step reports that as finished.
bool InputScript::Step() {
    while (!m_actions.empty()) {
        const bool done = m_actions.front()();
        if (m_failed) {
            m_actions.clear();
            return true;
        }
        if (!done) return false;
        m_actions.pop_front();
    }
    return true;
}

InputScript& InputScript::Do(std::function<void()> action) {
    return Add([action = std::move(action)] {
        action();
        return true;
    });
}

InputScript& InputScript::Wait(int frames) {
    // The frame the wait is reached in does not count: `frames` more hooks pass.
    return Add([left = std::make_shared<int>(-1), frames]() {
        // Trace with frames 2: the first call sets 2 (not done), the next sets 1, the third sets 0
        // and is done. Frames of 0 or less finish on the first call.
        if (*left < 0) *left = frames;
        else --*left;
        return *left <= 0;
    });
}

InputScript& InputScript::Until(std::function<bool()> done, int max_frames, std::string what) {
    return Add([this, done = std::move(done), frames = std::make_shared<int>(0), max_frames, what = std::move(what)]() {
        // done is asked before the count grows, so a condition already true never fails. With
        // max_frames 6, the seventh call that finds it false fails.
        if (done()) return true;
        if (++*frames > max_frames) Fail(what + " (not within " + std::to_string(max_frames) + " frames)");
        return false;
    });
}

InputScript& InputScript::UntilWithin(std::function<bool()> done, int max_frames, std::chrono::milliseconds max_time, std::string what) {
    struct Started {
        int frames = 0;
        std::chrono::steady_clock::time_point at{};
    };
    return Add([this, done = std::move(done), started = std::make_shared<Started>(), max_frames, max_time, what = std::move(what)]() {
        // The clock starts at the action's first call, not when it was added, so time spent in
        // earlier actions does not count.
        if (started->frames == 0) started->at = std::chrono::steady_clock::now();
        if (done()) return true;
        // Both budgets must be spent before it fails: 7 frames in 1 ms still wait, and so do 5 s
        // over 3 frames.
        if (++started->frames > max_frames && std::chrono::steady_clock::now() - started->at > max_time)
            Fail(what + " (not within " + std::to_string(max_frames) + " frames and " + std::to_string(max_time.count()) + " ms)");
        return false;
    });
}

InputScript& InputScript::WaitTime(std::chrono::milliseconds time) {
    return Add([started = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>(), time]() {
        const auto now = std::chrono::steady_clock::now();
        // A time of 0 or less is done on the first call.
        if (!*started) *started = now;
        return now - **started >= time;
    });
}

InputScript& InputScript::WaitFor(std::function<bool()> done, int max_frames) {
    // Short-circuit: the count only grows on frames where done is false, so with max_frames 3 the
    // fourth such frame ends the wait without a failure.
    return Add([done = std::move(done), frames = std::make_shared<int>(0), max_frames]() { return done() || ++*frames > max_frames; });
}

InputScript& InputScript::When(std::function<bool()> condition, std::function<void(InputScript&)> fill) {
    return Add([this, condition = std::move(condition), fill = std::move(fill)]() {
        if (!condition()) return true;
        // The new actions go to the back; they are moved to play right after this one.
        const size_t before = m_actions.size();
        fill(*this);
        // Moves the new range [before, end) to just behind the front, which is this running action
        // and is left in place because the rotation starts at begin()+1. With [this, A, B] and
        // fill adding X and Y, [this, A, B, X, Y] becomes [this, X, Y, A, B]. Step then pops this
        // and plays X in the same frame.
        std::rotate(m_actions.begin() + 1, m_actions.begin() + static_cast<std::ptrdiff_t>(before), m_actions.end());
        return true;
    });
}

InputScript& InputScript::Move(Point where, std::string what) {
    return Add([this, where = std::move(where), what = std::move(what)]() {
        // The point is asked now, when the action is reached, so it follows whatever is on screen
        // by then.
        const std::optional<glm::vec2> p = where();
        if (!p) {
            Fail("nowhere to point at: " + what);
            return false;
        }
        if (!m_input.MoveTo(*p)) Fail("could not point at " + what);
        return true;
    });
}

InputScript& InputScript::Move(glm::vec2 pixel) {
    return Move([pixel]() -> std::optional<glm::vec2> { return pixel; }, "a pixel");
}

InputScript& InputScript::Press(Uint8 button) {
    return Do([this, button] { m_input.Press(button); });
}

InputScript& InputScript::Release(Uint8 button) {
    return Do([this, button] { m_input.Release(button); });
}

namespace {

// Whether the GUI had an SDL mouse button down in the last frame.
bool GuiButtonDown(Uint8 button) {
    // SDL numbers left 1, middle 2, right 3, while ImGui has left 0, right 1, middle 2. Any other
    // SDL button is read as middle.
    const int index = button == SDL_BUTTON_LEFT ? ImGuiMouseButton_Left : button == SDL_BUTTON_RIGHT ? ImGuiMouseButton_Right : ImGuiMouseButton_Middle;
    return ImGui::GetIO().MouseDown[index];
}

constexpr std::chrono::seconds SEEN_TIME{5};

}  // namespace

InputScript& InputScript::PressSeen(Uint8 button) {
    // GUI_LATENCY + 4 is 6 frames; together with SEEN_TIME the wait fails only once 6 frames and 5
    // s have both passed.
    return Press(button).UntilWithin([button] { return GuiButtonDown(button); }, GUI_LATENCY + 4, SEEN_TIME, "the GUI has the button down");
}

InputScript& InputScript::ReleaseSeen(Uint8 button) {
    return Release(button).UntilWithin([button] { return !GuiButtonDown(button); }, GUI_LATENCY + 4, SEEN_TIME, "the GUI has the button up");
}

InputScript& InputScript::Wheel(int notches) {
    return Do([this, notches] { m_input.Wheel(notches); });
}

InputScript& InputScript::KeyDown(SDL_Scancode key) {
    return Do([this, key] { m_input.KeyDown(key); });
}

InputScript& InputScript::KeyUp(SDL_Scancode key) {
    return Do([this, key] { m_input.KeyUp(key); });
}

InputScript& InputScript::Tap(SDL_Scancode key) {
    return Do([this, key] {
        m_input.KeyDown(key);
        m_input.KeyUp(key);
    });
}

InputScript& InputScript::TapButton(Uint8 button) {
    return Do([this, button] {
        m_input.Press(button);
        m_input.Release(button);
    });
}

InputScript& InputScript::MoveOnField(Point where, std::string what) {
    return Move(
        [where = std::move(where)]() -> std::optional<glm::vec2> {
            const std::optional<glm::vec2> p = where();
            // A covered point becomes no point, so Move fails with "nowhere to point at:" followed
            // by this description.
            if (p && UnderGuiWindow(*p)) return std::nullopt;
            return p;
        },
        what + " on the field, where no window covers it");
}

InputScript& InputScript::PressMovingOn(Uint8 button, Point to, std::string what, bool release) {
    return Add([this, button, to = std::move(to), what = std::move(what), release]() {
        const std::optional<glm::vec2> p = to();
        // Checked before anything is sent, so a failure leaves the button untouched.
        if (!p || UnderGuiWindow(*p)) {
            Fail("nowhere on the field to move on to: " + what);
            return false;
        }
        m_input.Press(button);
        if (!m_input.MoveTo(*p)) Fail("could not move on to " + what);
        if (release) m_input.Release(button);
        return true;
    });
}

InputScript& InputScript::PointAtGui(Point where, std::string window, std::string what, std::function<unsigned()> item) {
    // Its returned reference is dropped: Move has already added its action to this same script.
    Move(std::move(where), what);
    return Until(
        [window, item] {
            const ImGuiContext& g = *GImGui;
            const ImGuiWindow* hovered = g.HoveredWindow;
            // The root window's name is compared, so any child window of `window` matches. No
            // hovered window keeps the wait going.
            if (hovered == nullptr || hovered->RootWindow == nullptr || window != hovered->RootWindow->Name) return false;
            // With `item`, the hovered id must equal item(), asked afresh each frame. Without it,
            // any widget under the pointer will do.
            return item ? g.HoveredId == item() : g.HoveredId != 0;
        },
        GUI_LATENCY + 4, "the GUI shows " + what + " under the pointer in \"" + window + "\"");
}

InputScript& InputScript::ClickHere(Uint8 button) {
    return PressSeen(button).ReleaseSeen(button);
}

InputScript& InputScript::ClickGui(Point where, std::string window, std::string what, Uint8 button, std::function<unsigned()> item) {
    PointAtGui(std::move(where), std::move(window), std::move(what), std::move(item));
    return ClickHere(button);
}

InputScript& InputScript::ClickLabel(std::string window, std::string label, size_t occurrence) {
    const std::string what = "\"" + label + "\"";
    return ClickGui(
        [window, label, occurrence]() -> std::optional<glm::vec2> {
            const std::vector<GuiTextRect> found = FindLabel(window.c_str(), label);
            // Occurrences count from 0; asking past the last match gives no point, and Move then
            // fails.
            if (found.size() <= occurrence) return std::nullopt;
            const ImVec2 c = found[occurrence].Center();
            return glm::vec2(std::round(c.x), std::round(c.y));
        },
        window, what);
}
