#pragma once
// A battle without a window or an OpenGL context, for the tick benchmark, the soak and determinism
// tests and the sanitizer runs: the module loaded as the game loads it (images decoded but not
// uploaded, sounds loaded into a silent audio service), a battle world initialised from a list of
// armies on the module's "Maps/Procedural/Forest.json", started straight in the battle stage (no
// deployment) and fast-forwarded: every Step runs a tick.
//
// Paths are relative to the working directory, as in the game: run from a directory holding
// "Modules/Vanilla" (the source tree).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Types.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"

class HeadlessBattle {
public:
    static constexpr const char* MODULE_DIR = "Modules/Vanilla";
    static constexpr const char* MAP_KEY = "Maps/Procedural/Forest.json";

    // Starts the audio service without an output device.
    HeadlessBattle();
    // Releases the battle's sounds, then the module, then the audio service.
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    // Module::Load of the directory; the loader's error text, or nothing.
    std::optional<std::string> LoadModule(const std::filesystem::path& dir = MODULE_DIR);

    // A new battle world over the armies (replacing any earlier one): Init on the module's forest map,
    // battle stage, fast forward. A field_size above 0 shrinks (or grows) the square field to that
    // side, its decoration and obstacle counts in proportion to the area, so that small test battles
    // meet early. An error text when the module has no such map.
    std::optional<std::string> Start(std::vector<ArmyBuilder> armies, i32 field_size = 0);

    // Runs `ticks` ticks.
    void Run(u64 ticks);

    FieldSimServer& Server() { return *m_server; }
    const Module& GetModule() const { return *m_module; }

    // Living soldiers: agents whose Health is not dead.
    u64 CountAlive() const;
    u64 CountAgents() const;

private:
    void EndBattle();

    Audio m_audio;
    std::unique_ptr<Module> m_module;
    std::unique_ptr<FieldSimServer> m_server;
};
