/*
 * Turns the run's steps into input played on the real window. Start creates the real input and one
 * shared script. AddStep wraps each step's Build so that the script is reset and rebuilt on the
 * step's first frame, then stepped on every frame until it reports it has played. Any failure of
 * the input or a script becomes a failed check of the run, through a lambda that calls
 * Check(false, ...). SetFrame records the engine and the top activity of each frame, which Battle,
 * Resize and FieldPoint then read. Start must run before any step body or NewScript, since both
 * dereference m_input.
 */
#include "Player.h"

#include <SDL.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <imgui.h>

#include "Engine/Engine.h"
#include "support/GuiReadback.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"

void Player::Start(Engine& engine) {
    // The lambda captures this, so the Player must outlive the input and the scripts it is handed
    // to.
    const auto fail = [this](const std::string& what) { m_run.Check(false, what); };
    m_input = std::make_unique<RealInput>(engine.GetWindow(), fail);
    m_input->Focus();
    m_script = std::make_unique<InputScript>(*m_input, fail);
    m_engine = &engine;
}

std::unique_ptr<InputScript> Player::NewScript() {
    return std::make_unique<InputScript>(*m_input, [this](const std::string& what) { m_run.Check(false, what); });
}

void Player::SetFrame(const Scenario::Frame& f) {
    m_engine = &f.engine;
    m_top = f.top;
}

void Player::AddStep(std::string name, int max_frames, Build build) {
    m_run.AddStep(std::move(name), max_frames, [this, build = std::move(build)](Scenario::Frame& f) {
        SetFrame(f);
        // The shared script is rewritten only on frame 0, so a Build sees the screen of its step's
        // first frame; Reset comes first so the new step's actions start from a fresh script.
        if (f.frame == 0) {
            m_script->Reset();
            build(f, *m_script);
        }
        // The script's Step result is the step body's "done" flag that Scenario::OnFrame acts on.
        return m_script->Step();
    });
}

FieldSimClient* Player::Battle() const {
    auto* battle = dynamic_cast<FieldSimClient*>(m_top);
    // A wrong top activity is itself a failed check, so callers that return early on null still
    // fail their step.
    m_run.Check(battle != nullptr, "the battle screen is on top");
    return battle;
}

void Player::Resize(InputScript& script, int width, int height) {
    script.Do([this, width, height] { SDL_SetWindowSize(m_engine->GetWindow(), width, height); })
        .Until(
            [this, width, height] {
                const ImVec2 display = ImGui::GetIO().DisplaySize;
                return m_engine->GetWidth() == static_cast<u32>(width) && m_engine->GetHeight() == static_cast<u32>(height) &&
                       display.x == static_cast<float>(width) && display.y == static_cast<float>(height);
            },
            30, "the window takes the size " + std::to_string(width) + " x " + std::to_string(height));
}

void Player::ZoomIn(InputScript& script, int notches) {
    script.MoveOnField(OpenFieldPixel, "the field").Wait(InputScript::GUI_LATENCY).Wheel(notches);
}

InputScript::Point FieldPoint(const Player& player, std::function<glm::vec2()> world) {
    // The point captures the player by reference and asks for the battle and world point only when
    // the action is reached, so the camera of that moment is used.
    return [&player, world = std::move(world)]() -> std::optional<glm::vec2> {
        const FieldSimClient* battle = player.Battle();
        if (battle == nullptr) return std::nullopt;
        return FieldPixel(*battle, world());
    };
}

std::optional<glm::vec2> OpenFieldPixel() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const glm::vec2 middle = glm::round(glm::vec2(display.x, display.y) * 0.5f);
    std::optional<glm::vec2> best;
    // A 10-pixel grid with a 10-pixel margin is scanned, and the uncovered point nearest the
    // rounded middle wins; ties keep the first one in row order. For example, on an 800 x 600
    // display the middle is (400, 300), which wins when it is uncovered. A display of 20 pixels or
    // fewer in either dimension gives none.
    for (float y = 10.0f; y < display.y - 10.0f; y += 10.0f)
        for (float x = 10.0f; x < display.x - 10.0f; x += 10.0f)
            if (!UnderGuiWindow({x, y}) && (!best || glm::distance(glm::vec2(x, y), middle) < glm::distance(*best, middle))) best = glm::vec2(x, y);
    return best;
}
