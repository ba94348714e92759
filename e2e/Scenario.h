#pragma once
// A scripted run of the game: a list of named steps, one of which runs in each frame (from the engine's
// frame hook) until it reports itself done. Every check is recorded; a failed check or a step that
// overruns its budget ends the run early with Engine::Quit. A budget is frames and time both: some
// steps wait on what runs at its own pace (the world's ticks), which takes more frames when frames
// come fast, so a step overruns only once it has had its frames and a minute besides.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Screenshot.h"

class Engine;
class IActivity;

class Scenario {
public:
    struct Frame {
        Engine& engine;
        IActivity* top;
        int frame;  // frames spent in this step so far, from 0
    };
    using Body = std::function<bool(Frame&)>;  // true: step done, go on with the next one

    explicit Scenario(std::filesystem::path artifacts);
    ~Scenario();

    static constexpr std::chrono::seconds STEP_MIN_TIME{60};

    void AddStep(std::string name, int max_frames, Body body);
    // The engine's frame hook.
    void OnFrame(Engine& engine, IActivity* top);

    // Records a check; a false one is printed with the step's name.
    bool Check(bool ok, const std::string& what);
    // Log text written so far.
    std::string LogText() const;
    size_t LogCount(const std::string& needle) const;
    // Saves the last frame as <artifacts>/<name>.png and returns it, for the checks of what it shows.
    Picture Screenshot(Engine& engine, const std::string& name);

    bool AllStepsDone() const { return m_step >= m_steps.size(); }
    int Failures() const { return m_failures; }
    const std::string& CurrentStep() const;

private:
    struct Step {
        std::string name;
        int max_frames;
        Body body;
    };

    std::filesystem::path m_artifacts;
    std::vector<Step> m_steps;
    size_t m_step = 0;
    int m_frame = 0;
    int m_failures = 0;
    bool m_quit_sent = false;
    std::chrono::steady_clock::time_point m_step_start;
    mutable std::mutex m_log_mutex;
    std::string m_log;
};
