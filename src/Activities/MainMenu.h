#pragma once
// The first activity: the game's main menu.
#include "Engine/IActivity.h"

class MainMenu : public IActivity {
public:
    explicit MainMenu(Engine* engine);

    void Update() override {}
    void ProcessInputAndUI() override;
    void Render() override {}
    void OnResume() override {}
    void OnExit() override {}

    // Button bodies, shared by the GUI and the test harness.
    void Exit();
};
