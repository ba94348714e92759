#include "Activities/FieldSimMapGeneratorClient.h"

#include <SDL.h>
#include <imgui.h>

#include "Activities/BattleMapTemplate.h"
#include "Activities/WheelZoom.h"
#include "Engine/Engine.h"
#include "Engine/GuiUtils.h"
#include "Engine/Log.h"
#include "Module/Module.h"

FieldSimMapGeneratorClient::FieldSimMapGeneratorClient(Engine& engine, Module& module)
    : FieldSimMapGeneratorClient(&engine, module,
                                 glm::vec2(static_cast<float>(engine.GetWidth()), static_cast<float>(engine.GetHeight()))) {}

FieldSimMapGeneratorClient::FieldSimMapGeneratorClient(Engine* engine, Module& module, glm::vec2 viewport)
    : IActivity(engine),
      m_module(&module),
      m_camera(glm::vec3(0.0f), viewport.x, viewport.y),
      m_sprite_renderer("shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl") {
    const MapProceduralBuilder* map = FindBattleMapTemplate(module);
    if (map == nullptr) {
        m_flags |= ACTIVITY_FINISHED;
        return;
    }
    m_builder = *map;
    Rebuild();
}

void FieldSimMapGeneratorClient::Rebuild() {
    m_map = m_builder.Build();
    ++m_build_count;
}

void FieldSimMapGeneratorClient::ProcessInputAndUI() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        m_engine->ForwardEvent(event);
        if (event.type == SDL_QUIT) {
            m_engine->Quit();
            return;
        }
        // The tool's camera keeps its viewport size; only the GL viewport follows the window.
        if (Engine::IsResize(event)) m_engine->UpdateViewport();
    }
    m_camera.Pan(m_engine->GetDeltaTime());
    ApplyWheelZoom(m_camera, ImGui::GetIO().MouseWheel);
    m_camera.Move(m_camera_drag.Update(m_camera.MouseWorldPosition(), PressWorldPosition(m_camera, ImGuiMouseButton_Middle), ImGuiMouseButton_Middle));
    DrawMenu();
}

void FieldSimMapGeneratorClient::DrawMenu() {
    // Room for "Exit" above the editor, opened: the window exists to edit the map.
    const glm::vec2 editor = m_builder.EditorContentSize();
    FirstUseWindowSize({editor.x, ImGui::GetFrameHeightWithSpacing() + editor.y});
    if (ImGui::Begin("Menu")) {
        if (ImGui::Button("Exit")) Exit();
        if (m_build_count > 0 && m_builder.DrawEditor()) m_rebuild_pending = true;
    }
    ImGui::End();
    // A drag or a typed number changes the settings in every frame it lasts; the map is rebuilt once the
    // widget lets go, not in each of those frames.
    if (m_rebuild_pending && !ImGui::IsAnyItemActive()) {
        m_rebuild_pending = false;
        Rebuild();
    }
}

void FieldSimMapGeneratorClient::Render() {
    m_map.Draw(*m_module, m_camera, m_sprite_renderer);
}

void FieldSimMapGeneratorClient::OnExit() {
    Log("CLIENT INFO: Exiting Field Map Generator\n");
}

void FieldSimMapGeneratorClient::Exit() {
    m_flags |= ACTIVITY_FINISHED;
}
