#pragma once
// One screen of the game (main menu, battle, map tool). The engine runs the top activity of its
// stack once per frame and owns every activity it holds.
#include "Engine/Types.h"

class Engine;

constexpr u32 ACTIVITY_FINISHED = 0x1;

class IActivity {
public:
    explicit IActivity(Engine* engine) : m_flags(0), m_engine(engine) {}
    virtual ~IActivity() = default;

    // Every frame, first thing after the GUI frame has begun (and after OnResume when due).
    virtual void Update() = 0;
    // Every frame after Update: drain the SDL events (forwarding each to Engine::ForwardEvent), build windows.
    virtual void ProcessInputAndUI() = 0;
    // Every frame after the swap, the clear and the audio update: draw the scene.
    virtual void Render() = 0;
    // Once, when this activity becomes the top again because the one above it was popped.
    virtual void OnResume() = 0;
    // Right before the engine deletes the activity.
    virtual void OnExit() = 0;

    u32 m_flags;       // ACTIVITY_FINISHED asks the engine to pop this activity at the end of the frame
    Engine* m_engine;
};
