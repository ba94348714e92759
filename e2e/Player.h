#pragma once
// The run's player: the real pointer, buttons, keys and wheel of the X server (RealInput) played as
// scripts over frames (InputScript), and what the player looks at on screen. A failure of either is a
// failed check of the run.
//
// Played steps: the script of a step is written in its first frame, from what is on screen then, and
// plays on from frame to frame; the step is done when its script has played.
#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Scenario.h"
#include "support/BattlePixels.h"
#include "support/InputScript.h"
#include "support/RealInput.h"

class Engine;
class FieldSimClient;
class IActivity;

class Player {
public:
    explicit Player(Scenario& run) : m_run(run) {}

    // In the run's first frame, once the window is up: the player's hand on its pointer and keyboard.
    void Start(Engine& engine);

    using Build = std::function<void(Scenario::Frame&, InputScript&)>;
    void AddStep(std::string name, int max_frames, Build build);

    RealInput& Input() { return *m_input; }
    // A script of its own, for a step that plays scripts now and then (from its own frame hook body).
    std::unique_ptr<InputScript> NewScript();
    // For such a step: the frame being played.
    void SetFrame(const Scenario::Frame& f);
    // The frame being played: the engine and the activity on top.
    Engine& GetEngine() const { return *m_engine; }
    IActivity* Top() const { return m_top; }
    // The battle screen on top; none (and a failed check) when something else is.
    FieldSimClient* Battle() const;

    // Script actions shared by the steps.
    // The wheel turned away over the field, where no window covers it: the view zoomed in, and far
    // fewer map tiles for the software renderer to draw.
    void ZoomIn(InputScript& script, int notches);
    // The window resized as a person resizes it, and a wait until the game has taken the new size.
    void Resize(InputScript& script, int width, int height);

private:
    Scenario& m_run;
    std::unique_ptr<RealInput> m_input;
    std::unique_ptr<InputScript> m_script;
    Engine* m_engine = nullptr;
    IActivity* m_top = nullptr;
};

// A world point as a script point: asked for when the action is reached, from the camera of then.
InputScript::Point FieldPoint(const Player& player, std::function<glm::vec2()> world);

// A pixel of the window where no GUI window covers the field, nearest the window's middle; none when
// windows cover it all.
std::optional<glm::vec2> OpenFieldPixel();
