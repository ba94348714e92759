/*
 * Runs the scenario's steps from the engine's frame hook. OnFrame calls the current step's body
 * with the frame count within the step, moves on when the body says done, and quits the engine on
 * a failed check or an overrun. A log sink installed in the constructor keeps a copy of every log
 * line for LogText and LogCount. Screenshots go into the artifacts directory created at
 * construction.
 */
#include "Scenario.h"

#include <cstdio>

#include "Engine/Engine.h"
#include "Engine/Log.h"

Scenario::Scenario(std::filesystem::path artifacts) : m_artifacts(std::move(artifacts)) {
    std::filesystem::create_directories(m_artifacts);
    // Every log line goes on to standard output (the test's record) and into the scenario's copy.
    SetLogSink([this](const std::string& line) {
        {
            // LogText takes the same lock, so a reader never sees a line half-appended.
            std::lock_guard lock(m_log_mutex);
            m_log += line;
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
    });
}

Scenario::~Scenario() {
    // The sink is cleared so it can no longer reach this destroyed object.
    SetLogSink({});
}

void Scenario::AddStep(std::string name, int max_frames, Body body) {
    m_steps.push_back({std::move(name), max_frames, std::move(body)});
}

const std::string& Scenario::CurrentStep() const {
    // A static, so the returned reference stays valid after all steps are done.
    static const std::string done = "(all steps done)";
    return m_step < m_steps.size() ? m_steps[m_step].name : done;
}

void Scenario::OnFrame(Engine& engine, IActivity* top) {
    // Once Quit has been sent, the frames still drawn before exit run no step.
    if (m_step >= m_steps.size() || m_quit_sent) return;
    if (m_frame == 0) {
        m_step_start = std::chrono::steady_clock::now();
        std::printf("E2E STEP: %s\n", m_steps[m_step].name.c_str());
    }
    Step& step = m_steps[m_step];
    Frame frame{engine, top, m_frame};
    // Failures are compared before and after the body, so any failed check in this frame stops the
    // run, whatever the body returns.
    const int failures_before = m_failures;
    const bool done = step.body(frame);
    // The count is raised before the report, so a step done on frame 0 reports 1 frame.
    ++m_frame;
    if (m_failures > failures_before) {
        std::printf("E2E FAIL: step \"%s\" failed; stopping the run\n", step.name.c_str());
        engine.Quit();
        m_quit_sent = true;
        return;
    }
    if (done) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_step_start).count();
        std::printf("E2E DONE: %s (%d frames, %.0f ms)\n", step.name.c_str(), m_frame, ms);
        ++m_step;
        m_frame = 0;
    } else if (m_frame >= step.max_frames && std::chrono::steady_clock::now() - m_step_start >= STEP_MIN_TIME) {
        Check(false, "step \"" + step.name + "\" did not finish within " + std::to_string(step.max_frames) + " frames and " +
                         std::to_string(STEP_MIN_TIME.count()) + " s");
        engine.Quit();
        m_quit_sent = true;
    }
}

bool Scenario::Check(bool ok, const std::string& what) {
    if (!ok) {
        ++m_failures;
        std::printf("E2E FAIL [%s]: %s\n", CurrentStep().c_str(), what.c_str());
    }
    return ok;
}

std::string Scenario::LogText() const {
    std::lock_guard lock(m_log_mutex);
    return m_log;
}

size_t Scenario::LogCount(const std::string& needle) const {
    const std::string text = LogText();
    size_t count = 0;
    // The search restarts after each match, so matches do not overlap: "aa" is counted once in
    // "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
    return count;
}

Picture Scenario::Screenshot(Engine& engine, const std::string& name) {
    const std::filesystem::path path = m_artifacts / (name + ".png");
    Picture picture = CapturePicture(static_cast<int>(engine.GetWidth()), static_cast<int>(engine.GetHeight()));
    const std::string error = SavePng(picture, path.string());
    // A failed save is recorded as a failed check with the error text, but the captured picture is
    // still returned for the caller's checks.
    Check(error.empty(), "screenshot " + path.string() + " saved (" + error + ")");
    std::printf("E2E SHOT: %s\n", path.string().c_str());
    return picture;
}
