#include "Engine/ActivityStack.h"

#include <algorithm>

#include "Engine/IActivity.h"

void ActivityStack::Push(IActivity* activity) {
    m_activities.push_back(activity);
}

IActivity* ActivityStack::BeginFrame() {
    IActivity* top = Top();
    if (top && m_resume) top->OnResume();
    return top;
}

bool ActivityStack::EndFrame(IActivity* top) {
    if (!top || !(top->m_flags & ACTIVITY_FINISHED)) {
        m_resume = false;
        return false;
    }
    // The finished activity may have pushed another in the same frame: remove its own entry, not
    // blindly the back one, so nothing dangles and nothing leaks.
    const bool was_back = !m_activities.empty() && m_activities.back() == top;
    top->OnExit();
    delete top;
    auto it = std::find(m_activities.begin(), m_activities.end(), top);
    if (it != m_activities.end()) m_activities.erase(it);
    if (m_activities.empty()) {
        m_resume = false;
        return true;
    }
    m_resume = was_back;
    return false;
}

void ActivityStack::ExitAll() {
    while (!m_activities.empty()) {
        IActivity* activity = m_activities.back();
        activity->OnExit();
        delete activity;
        m_activities.pop_back();
    }
    m_resume = false;
}
