#pragma once
// The map-generator tool: one generated battle map on screen, its generation settings edited live in
// the "Menu" window, and the whole map rebuilt after a setting changes (and only then): in the frame of
// a click, at the end of a drag or of typing. It edits its own copy of the module's forest template; no
// simulation, no sound.
#include "Engine/Camera.h"
#include "Engine/GuiUtils.h"
#include "Engine/IActivity.h"
#include "Engine/Types.h"
#include "Renderer/SpriteRenderer.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

class Engine;
class Module;

class FieldSimMapGeneratorClient : public IActivity {
public:
    // Copies the module's "Maps/Procedural/Forest.json" and builds its map. The menu checks that the
    // template exists before pushing the tool; should it be missing all the same, the tool logs a
    // "CLIENT ERROR: " line, shows nothing and closes itself at the end of its first frame.
    FieldSimMapGeneratorClient(Engine& engine, Module& module);
    // The same with the camera's viewport given in pixels. Tests that only draw the "Menu" window pass
    // a null engine.
    FieldSimMapGeneratorClient(Engine* engine, Module& module, glm::vec2 viewport);

    void Update() override {}
    // Events, camera (keys, wheel, middle-button drag), then the "Menu" window.
    void ProcessInputAndUI() override;
    void Render() override;
    void OnResume() override {}
    // Logs "CLIENT INFO: Exiting Field Map Generator".
    void OnExit() override;

    // "Exit": the engine pops the tool at the end of the frame and the menu resumes.
    void Exit();
    // The "Menu" window: "Exit" and the settings editor; a change rebuilds the map in the first frame in
    // which no widget is held (a build is far too slow for every frame of a drag).
    void DrawMenu();

    const MapProceduralBuilder& GetBuilder() const { return m_builder; }
    const FieldMap& GetMap() const { return m_map; }
    const Camera& GetCamera() const { return m_camera; }
    // Maps built so far, the one made at construction included.
    u64 GetBuildCount() const { return m_build_count; }

private:
    void Rebuild();

    Module* m_module;
    Camera m_camera;
    MouseDragTracker m_camera_drag;
    MapProceduralBuilder m_builder;
    FieldMap m_map;
    SpriteRenderer m_sprite_renderer;
    u64 m_build_count = 0;
    bool m_rebuild_pending = false;  // a setting changed while a widget was still held
};
