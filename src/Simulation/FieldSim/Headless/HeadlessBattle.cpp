/*
 * Runs a battle with no window. The constructor brings up SDL's audio subsystem and the audio
 * service, and LoadModule fills the module. Start builds a battle server over a copy of the
 * module's forest map, and Run steps it. Run, Server and the counts use the server unchecked, so a
 * successful Start must come first. Teardown runs in reverse order: the battle's sounds go back to
 * the audio service before the module and the service are released.
 */
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"

#include <cstdlib>

#include <SDL.h>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/SimFlags.h"

HeadlessBattle::HeadlessBattle() : m_module(std::make_unique<Module>())
{
    // SDL's dummy driver gives the service a device that plays nothing; without it the service logs
    // the missing device and runs silently all the same.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // An init failure is cleared and ignored, and the audio service still starts.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) SDL_ClearError();
    m_audio.Init();
}

HeadlessBattle::~HeadlessBattle()
{
    EndBattle();
    m_module.reset();
    m_audio.Shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void HeadlessBattle::EndBattle()
{
    if (!m_server) return;
    m_server->ReleaseSounds(m_audio);
    m_server.reset();
}

std::optional<std::string> HeadlessBattle::LoadModule(const std::filesystem::path& dir)
{
    return m_module->Load(dir, m_audio);
}

std::optional<std::string> HeadlessBattle::Start(std::vector<ArmyBuilder> armies, i32 field_size)
{
    const auto& maps = m_module->GetProceduralMaps();
    const auto found = maps.find(MAP_KEY);
    if (found == maps.end()) return std::string("no map ") + MAP_KEY;
    MapProceduralBuilder map = found->second;
    if (field_size > 0) {
        const MapSize size = map.GetSize();
        // This is the ratio of the new area to the map's. A side of 100 on a 200 by 200 map gives
        // 0.25, so 40 obstacles become 10 (counts are truncated).
        const double area = static_cast<double>(field_size) * field_size / (static_cast<double>(size.width) * size.height);
        auto scaled = [area](i32 count) { return static_cast<i32>(count * area); };
        map.SetSize(field_size, field_size);
        map.SetDecorationTileCnt(scaled(map.GetDecorationTileCnt()));
        map.SetDecorationObjectCnt(scaled(map.GetDecorationObjectCnt()));
        map.SetObstacleCnt(scaled(map.GetObstacleCnt()));
    }
    // The old battle is released only after the map check, so a missing map leaves it running.
    EndBattle();
    m_server = std::make_unique<FieldSimServer>(*m_module);
    m_server->Init(std::move(armies), map, m_audio);
    m_server->ClearSoundCommands(); // nobody plays them
    m_server->SetFlags(SIM_FAST_FORWARD);
    return std::nullopt;
}

void HeadlessBattle::Run(u64 ticks)
{
    for (u64 i = 0; i < ticks; ++i) {
        m_server->Step();
        // Nothing plays the queued sounds, so they are dropped after every tick.
        m_server->ClearSoundCommands();
    }
}

u64 HeadlessBattle::CountAgents() const
{
    // Counts every entity with Health, dead ones included.
    return m_server->GetRegistry().storage<component::Health>().size();
}

u64 HeadlessBattle::CountAlive() const
{
    u64 alive = 0;
    const auto& health = m_server->GetRegistry().storage<component::Health>();
    for (ecs::entity e : health)
        if (!health.get(e).IsDead()) ++alive;
    return alive;
}
