// A whole battle through the battle world on one and on eight threads: everything Init sets up and
// every system of a tick, with a module built in code (no images, no GL context), so that the
// ThreadSanitizer stage runs it too. Two melee armies under the army AI on a small field meet within
// twenty seconds and fight.
#include "Simulation/FieldSim/Server/FieldSimServer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {

// A module with one soldier kind in one division kind, its sprite sheet registered without an image,
// and the two loops every division copies (short tones written on the spot).
struct CodeBuiltModule {
    CodeBuiltModule()
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO); // no device: the mixing engine runs by itself
        // The loopback engine needs no output back end; probing the sound server would only start
        // threads of its own.
        setenv("ALSOFT_DRIVERS", "null", 0);
        LogCapture quiet;
        audio.Init();
        dir = std::filesystem::temp_directory_path() / ("qm-server-threads-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const u32 march = *audio.LoadSound(WriteTone("march.wav").c_str());
        const u32 combat = *audio.LoadSound(WriteTone("combat.wav").c_str());

        const auto sheet = std::make_shared<SpriteSheet>("soldier.png", 0, 64, 64, 4, 4);
        AnimationTable animations{};
        for (auto& by_direction : animations)
            for (AnimationRange& range : by_direction) range = {0, 4};
        const i32 sheet_index = module.SpriteSheets().Register("SpriteSheets/soldier.json", sheet, animations);

        AgentBuilder soldier;
        soldier.SetPosition({0, 0, 0});
        soldier.SetPhysics(1.0f, {0, 0});
        soldier.SetCircleCollider(0.3f, false);
        soldier.SetHealth(40);
        soldier.SetMovement(2.0f, 1.0f);
        soldier.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
        soldier.SetSprite(sheet_index, std::shared_ptr<SpriteSheet>(sheet), AnimationRange{0, 4}, 4, 1.0f, {0, 0});
        soldier.SetAI(false);
        DivisionBuilder division;
        division.m_agent = soldier;
        division.SetSize(40).SetSeparation(1.0f).SetName("Soldiers").SetMaxFiles(10).SetSounds(march, combat);
        division.SetID("Divisions/soldiers.json");
        module.Divisions()["Divisions/soldiers.json"] = division;

        // No scattered objects: every build of the map draws from the random generators, and both runs
        // must stand on the same field.
        map.SetSize(64, 64);
    }
    ~CodeBuiltModule()
    {
        audio.Shutdown();
        std::filesystem::remove_all(dir);
    }

    std::string WriteTone(const char* name) const
    {
        const std::string path = (dir / name).string();
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> samples(2400, 1000);
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
        return path;
    }

    std::filesystem::path dir;
    Audio audio;
    Module module;
    MapProceduralBuilder map;
};

// Every bit of every agent and division that the ticks decide.
std::vector<u32> Fingerprint(const ecs::registry& reg)
{
    std::vector<u32> bits;
    auto add = [&](float f) {
        u32 u;
        std::memcpy(&u, &f, sizeof u);
        bits.push_back(u);
    };
    for (ecs::entity e : reg.view<component::position, component::physics, component::Health>()) {
        const auto& p = reg.get<component::position>(e);
        const auto& b = reg.get<component::physics>(e);
        add(p.x), add(p.y), add(p.z), add(b.velocity.x), add(b.velocity.y), add(b.acceleration.x), add(b.acceleration.y);
        bits.push_back(static_cast<u32>(reg.get<component::Health>(e).GetHP()));
    }
    for (ecs::entity e : reg.view<Division>()) {
        const Division& d = reg.get<Division>(e);
        add(d.GetCenterOfMass().x), add(d.GetCenterOfMass().y);
        bits.push_back(static_cast<u32>(d.GetAliveCount()));
        bits.push_back(static_cast<u32>(d.GetInCombatCount()));
    }
    return bits;
}

TEST(ServerThreads, TwoArmiesFightTheSameBattleOnOneAndEightThreads)
{
    CodeBuiltModule content;
    auto run = [&](std::size_t threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        ArmyBuilder army;
        army.AddDivision("Divisions/soldiers.json", 2);
        FieldSimServer server(content.module);
        LogCapture log;
        server.Init({army, army}, content.map, content.audio);
        server.SetFlags(SIM_FAST_FORWARD | SIM_DEPLOYMENT);
        for (int i = 0; i < 10; ++i) server.Step();
        server.ClearFlags(SIM_DEPLOYMENT);
        // The army deployed with its back to the enemy turns round before it marches, so the armies
        // meet after some 850 ticks.
        for (int i = 0; i < 1000; ++i) server.Step();
        EXPECT_EQ(log.Text().find(" ERROR: "), std::string::npos) << log.Text();
        i32 dead = 0;
        for (ecs::entity e : server.GetRegistry().view<component::Health>())
            dead += server.GetRegistry().get<component::Health>(e).IsDead() ? 1 : 0;
        EXPECT_GT(dead, 40) << "the armies met and fought";
        server.ReleaseSounds(content.audio);
        return Fingerprint(server.GetRegistry());
    };
    const std::vector<u32> serial = run(1);
    const std::vector<u32> parallel = run(8);
    EXPECT_EQ(serial, parallel);
}

} // namespace
