#pragma once
// The engine's stack of activities and the per-frame rules for who runs, who resumes and who is popped.
// Kept apart from Engine so the rules are tested without a window.
#include <cstddef>
#include <deque>

class IActivity;

class ActivityStack {
public:
    ActivityStack() = default;
    ActivityStack(const ActivityStack&) = delete;
    ActivityStack& operator=(const ActivityStack&) = delete;

    // Takes ownership. A push during a frame changes the top from the next frame on.
    void Push(IActivity* activity);

    bool Empty() const { return m_activities.empty(); }
    std::size_t Size() const { return m_activities.size(); }
    IActivity* Top() const { return m_activities.empty() ? nullptr : m_activities.back(); }

    // Start of a frame: the activity that runs it, after its OnResume when the one above was popped.
    IActivity* BeginFrame();

    // End of a frame run by `top`. A finished `top` gets OnExit and is deleted; the activity below
    // is marked for OnResume only if the pop made it the top. Returns true when the stack is now empty.
    bool EndFrame(IActivity* top);

    // OnExit and delete every remaining activity, top first.
    void ExitAll();

private:
    std::deque<IActivity*> m_activities;  // back = top; owned
    bool m_resume = false;
};
