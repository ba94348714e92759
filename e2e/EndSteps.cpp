// The 1v1 to its end: fast forward, with a round of the player's orders whenever some of the army
// stands idle, until "Battle Results"; its "Exit"; the menu resumes. A short battle is left through the
// debug menu's "Exit" instead, and the results' "Exit" is reached through a battle without armies.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Activities/MainMenu.h"
#include "AttackRound.h"
#include "BattleQueries.h"
#include "Engine/Engine.h"
#include "Player.h"
#include "RunChecks.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Steps.h"

namespace {

// While some of the player's army stands idle, it is sent at the enemy once in this many ticks.
constexpr u64 ORDER_ROUND_TICKS = 1500;

// Where the two sides stand: living divisions and their mean centre, per team.
void LogSides(const FieldSimClient& battle, const Engine& engine) {
    std::string sides;
    for (i32 team = 0; team < 2; ++team) {
        const std::vector<ecs::entity> living = LivingDivisions(battle.GetServer(), team);
        const glm::vec2 mean = MeanCentre(battle.GetServer().GetRegistry(), living);
        char text[96];
        std::snprintf(text, sizeof(text), " team %d: %zu divisions at (%.0f, %.0f);", team, living.size(), static_cast<double>(mean.x),
                      static_cast<double>(mean.y));
        sides += text;
    }
    std::printf("E2E INFO: tick %llu, %.1f ms per frame;%s\n", static_cast<unsigned long long>(battle.GetServer().GetTick()),
                static_cast<double>(engine.GetDeltaTime()), sides.c_str());
}

struct FastForward {
    std::unique_ptr<InputScript> round;  // a round of orders being played
    std::shared_ptr<AttackRounds> rounds = std::make_shared<AttackRounds>();
    u64 next_round_tick = 0;
};

}  // namespace

void AddBattleEndSteps(Scenario& run, Player& player, RunState& state) {
    auto ff = std::make_shared<FastForward>();
    run.AddStep("fast forward until \"Battle Results\"", 200000, [&, ff](Scenario::Frame& f) {
        player.SetFrame(f);
        FieldSimClient* battle = player.Battle();
        if (battle == nullptr) return false;
        if (ff->round && !ff->round->Step()) return false;
        ff->round.reset();
        const FieldSimServer& server = battle->GetServer();
        const u64 tick = server.GetTick();
        if (f.frame % 100 == 0) LogSides(*battle, f.engine);
        if (battle->IsBattleOver()) {
            std::printf("E2E INFO: decided after %llu ticks of battle, %d order rounds given, %d passed over\n",
                        static_cast<unsigned long long>(tick - state.done_tick), ff->rounds->given, ff->rounds->skipped);
            return true;
        }
        if (tick >= state.done_tick + state.battle_ticks) {
            if (!run.Check(state.short_battle, "the \"1v1\" is decided within " + std::to_string(state.battle_ticks) + " ticks")) return false;
            std::printf("E2E INFO: \"1v1\" left after %llu ticks of battle, as a short battle\n", static_cast<unsigned long long>(state.battle_ticks));
            state.undecided = true;
            return true;
        }
        if (state.short_battle) return false;
        if (tick >= ff->next_round_tick && AnyIdle(server, 0)) {
            ff->next_round_tick = tick + ORDER_ROUND_TICKS;
            ff->round = player.NewScript();
            AddAttackRound(*ff->round, player, run, false, {FAST_WIDTH, FAST_HEIGHT}, ff->rounds);
            ff->round->Step();
            return false;
        }
        return false;
    });

    player.AddStep("the results of the 1v1, then their \"Exit\"", 60, [&](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        if (state.undecided) {
            // A short battle is left through the debug menu, then decided at once without armies.
            player.Resize(script, VIEWS_WIDTH, VIEWS_HEIGHT);
            script.ClickLabel("Debug Menu", "Exit")
                .Until([&] { return player.Top() == state.menu; }, 3, "the debug menu's \"Exit\" returns to the menu")
                .Do([&] { state.army_count = state.menu->GetArmies().size(); });
            player.Resize(script, MENU_WIDTH, MENU_HEIGHT);
            script.ClickLabel("Army Builder", "Delete army")
                .ClickLabel("Army Builder", "Delete army")
                .Do([&] { run.Check(state.menu->GetArmies().empty(), "every army deleted"); })
                .ClickLabel("Army Builder", "Start simulation")
                .Until([&] { return dynamic_cast<FieldSimClient*>(player.Top()) != nullptr; }, 3, "the battle screen is on top");
            player.Resize(script, FIELD_WIDTH, FIELD_HEIGHT);
            player.ZoomIn(script, EMPTY_BATTLE_ZOOM_NOTCHES);
            script.UntilWithin([&] { return player.Battle()->IsBattleOver(); }, 10, std::chrono::seconds(5), "a battle without armies is decided");
        }
        player.Resize(script, FIELD_WIDTH, FIELD_HEIGHT);
        script.Wait(1)
            .Do([&] {
                const FieldSimClient& battle = *player.Battle();
                std::printf("E2E INFO: the battle ended in %s after %llu ticks\n", battle.IsVictory() ? "VICTORY!" : "DEFEAT!",
                            static_cast<unsigned long long>(battle.GetServer().GetTick()));
                // A battle decided at once still has the start horn sounding: no outcome track then.
                CheckResults(run, engine, battle, "results", !state.undecided);
            })
            .ClickLabel("Battle Results", "Exit")
            .Until([&] { return player.Top() == state.menu; }, 3, "\"Exit\" in the results returns to the menu");
    });

    run.AddStep("the menu resumes with its music", 5, [&](Scenario::Frame& f) {
        if (!run.Check(f.top == state.menu, "the menu is on top again")) return false;
        run.Check(MenuMusicPlaying(f.engine, *state.menu), "the menu music restarts");
        run.Check(Sorted(state.menu->GetPlaylist().m_tracks) == state.menu_tracks, "the menu keeps its tracks");
        const auto& armies = state.menu->GetArmies();
        if (!state.undecided) state.army_count = armies.size();
        run.Check(state.undecided ? armies.empty() : armies.size() == 2 && !armies[0].m_ai, "the army list stays the menu's");
        state.army_count = armies.size();
        return true;
    });
}
