#include "Activities/MainMenu.h"

#include <SDL.h>
#include <imgui.h>

#include "Engine/Engine.h"

IActivity* CreateBaseActivity(Engine& engine) {
    return new MainMenu(&engine);
}

MainMenu::MainMenu(Engine* engine) : IActivity(engine) {}

void MainMenu::Exit() {
    m_flags |= ACTIVITY_FINISHED;
}

void MainMenu::ProcessInputAndUI() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        m_engine->ForwardEvent(event);
        if (event.type == SDL_QUIT) m_engine->Quit();
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESIZED) m_engine->UpdateViewport();
    }
    ImGui::Begin("Options");
    if (ImGui::Button("Exit")) Exit();
    ImGui::End();
}
