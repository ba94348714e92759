#pragma once
// A whole battle for the battle tests: two armies made by ArmyBuilder from the records of a small
// module built here (a foot and a bow division, an arrow), on a generated map with obstacles, in a
// battle world that ticks on every Step without drawing. Both armies are under the army AI.
//
// Needs nothing but the library: the division sounds are copies of two of the game module's effects,
// played by a sound service without a device.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace battletest {

// A sound service without a device, holding the march and combat effects every division copies.
struct BattleSounds {
    BattleSounds()
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO); // no device: the engine runs by itself
        // The loopback engine needs no output back end; probing the sound server would only start
        // threads of its own.
        setenv("ALSOFT_DRIVERS", "null", 0);
        LogCapture quiet; // the missing device is reported
        audio.Init();
        march = *audio.LoadSound(QM_SOURCE_DIR "/Modules/Vanilla/Audio/Effects/human_spearman_march.flac");
        combat = *audio.LoadSound(QM_SOURCE_DIR "/Modules/Vanilla/Audio/Effects/human_spearman_combat.flac");
    }
    ~BattleSounds() { audio.Shutdown(); }
    BattleSounds(const BattleSounds&) = delete;
    BattleSounds& operator=(const BattleSounds&) = delete;
    Audio audio;
    u32 march = 0;
    u32 combat = 0;
};

constexpr const char* FOOT = "Divisions/foot.json";
constexpr const char* BOWS = "Divisions/bows.json";
constexpr float BOW_RANGE = 25.0f;

struct Lineup {
    std::vector<std::string> blue; // team 0
    std::vector<std::string> red;  // team 1
};

// A soldier of 50 points with a sword (reach 1, damage 10) and, given a bow range, a bow whose arrows
// (module projectile 0) fly at 20.
inline AgentBuilder Soldier(float bow_range, i32 sheet, std::shared_ptr<SpriteSheet> sprites)
{
    AgentBuilder b;
    b.SetPosition(glm::vec3(0.0f));
    b.SetPhysics(1.0f, glm::vec2(0.0f));
    b.SetCircleCollider(0.3f, false);
    b.SetHealth(50);
    b.SetSprite(sheet, std::move(sprites), AnimationRange{0, 4}, 4, 1.0f, glm::vec2(0.0f));
    b.SetMovement(2.0f, 1.0f);
    b.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
    if (bow_range > 0.0f) b.SetRangedWeapon(6, 20, bow_range, 1.0f, 20.0f, 32, 0);
    b.SetAI(bow_range > 0.0f);
    return b;
}

// A battle world with its own module (a foot and a bow division record, an arrow), sounds and map.
class ArmyBattle {
public:
    explicit ArmyBattle(const Lineup& lineup)
    {
        ProjectileRecord arrow;
        arrow.name = "arrow";
        arrow.weight = 1.0f; // a shot at speed 20 takes 20 of a soldier's 50 points
        module.Projectiles().Add("Items/Projectiles/arrow.json", arrow);
        // The soldiers' sheet has no image: the deaths system only picks its frames.
        const i32 sheet = module.SpriteSheets().Register("SpriteSheets/soldier.json",
                                                         std::make_shared<SpriteSheet>("soldier.png", 0, 64, 64, 4, 4));
        module.Divisions()[FOOT] = Template(30, 1.0f, 0.0f, sheet).SetName("Foot").SetID(FOOT);
        module.Divisions()[BOWS] = Template(16, 1.2f, BOW_RANGE, sheet).SetName("Bows").SetID(BOWS);

        MapProceduralBuilder map;
        map.SetSize(220, 220);
        map.SetDecorationTileCnt(20);
        map.SetDecorationObjectCnt(20);
        map.SetObstacleCnt(40);
        map.SetPerlin(7, 3, 0.05f);

        std::vector<ArmyBuilder> armies(2);
        for (const std::string& key : lineup.blue) armies[0].AddDivision(key, 1);
        for (const std::string& key : lineup.red) armies[1].AddDivision(key, 1);
        server.Init(std::move(armies), map, sounds.audio);
        // Battle stage, every Step a tick, no drawing.
        server.ClearFlags(~u64{0});
        server.SetFlags(SIM_FAST_FORWARD);
    }

    DivisionBuilder Template(i32 size, float separation, float bow_range, i32 sheet)
    {
        DivisionBuilder d;
        d.m_agent = Soldier(bow_range, sheet, module.SpriteSheets().GetSheet(sheet));
        d.SetSize(size).SetSeparation(separation).SetMaxFiles(10).SetSounds(sounds.march, sounds.combat);
        if (bow_range > 0.0f) d.SetType(DivisionType::ARCHERS).SetAI(DivisionAI(DivisionArcherAI(bow_range)));
        return d;
    }

    const ecs::registry& Reg() const { return server.GetRegistry(); }

    std::vector<ecs::entity> Armies() const
    {
        std::vector<ecs::entity> armies;
        for (const ecs::entity e : Reg().view<Army>()) armies.push_back(e);
        return armies;
    }

    // Living soldiers of the army of `team`, counted from the agents themselves.
    i32 Living(i32 team) const
    {
        i32 living = 0;
        for (const ecs::entity a : Reg().view<Army>()) {
            const Army& army = Reg().get<Army>(a);
            if (army.GetTeam() != team) continue;
            for (const ecs::entity d : army.GetDivisions())
                for (const ecs::entity agent : Reg().get<Division>(d).GetAgents())
                    if (!Reg().get<component::Health>(agent).IsDead()) ++living;
        }
        return living;
    }

    bool AllFinite() const
    {
        for (const ecs::entity e : Reg().view<component::position, component::physics>()) {
            const auto& p = Reg().get<component::position>(e);
            const auto& body = Reg().get<component::physics>(e);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body.velocity.x) ||
                !std::isfinite(body.velocity.y))
                return false;
        }
        for (const ecs::entity e : Reg().view<Division>()) {
            const Division& d = Reg().get<Division>(e);
            const glm::vec2 c = d.GetCenterOfMass();
            const Segment& front = d.GetFormation().GetSegment();
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(front.a.x) || !std::isfinite(front.a.y) ||
                !std::isfinite(front.b.x) || !std::isfinite(front.b.y))
                return false;
        }
        return true;
    }

    // Every agent's position, velocity and hit points, and every division's counters, centre and front,
    // as raw bytes: equal only when bit-identical.
    std::vector<unsigned char> State() const
    {
        std::vector<unsigned char> bytes;
        auto add = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        for (const ecs::entity e : Reg().view<Division>()) {
            const Division& d = Reg().get<Division>(e);
            const glm::vec2 c = d.GetCenterOfMass();
            const Segment front = d.GetFormation().GetSegment();
            const i32 counts[] = {d.GetAliveCount(), d.GetIdleCount(), d.GetInCombatCount(), d.GetMovingCount(),
                                  d.GetInFormationCount(), static_cast<i32>(d.GetAI().GetStatus())};
            add(&c, sizeof c);
            add(&front, sizeof front);
            add(counts, sizeof counts);
            for (const ecs::entity agent : d.GetAgents()) {
                const auto& p = Reg().get<component::position>(agent);
                const auto& body = Reg().get<component::physics>(agent);
                const i32 hp = Reg().get<component::Health>(agent).hp;
                add(&agent, sizeof agent);
                add(&p, sizeof p);
                add(&body.velocity, sizeof body.velocity);
                add(&hp, sizeof hp);
            }
        }
        return bytes;
    }

    BattleSounds sounds;
    Module module;
    FieldSimServer server{module};
};

// Runs `body` on a thread of its own, so that the map builder's per-thread generators start from their
// initial state and two runs build the same map.
template <class Body>
void OnFreshThread(Body&& body)
{
    std::thread thread(std::forward<Body>(body));
    thread.join();
}

} // namespace battletest
