// The end-to-end run: the shipped game driven through its real activities in a real window.
//
//   menu loads the shipped module -> "1v1" -> deployment -> "Done" -> F12 twice -> "Pause", "Tick"
//   -> a box selects the player's divisions -> a drawn front re-forms them, an attack by right click
//   (each checked once its tick has come) -> markers (Space), deck and minimap, the "Graphs" header
//   -> fast forward until "Battle Results", the player's army sent at the nearest enemy through the
//   minimap and a right click whenever some of it stands idle -> "Exit" -> the menu resumes (music
//   restarts) -> "Field Map Generator" -> an edit rebuilds the map -> "Exit" -> "Exit": the program ends
//   with "ENGINE INFO: Terminating".
// With --short-battle (the sanitizer builds, where a whole battle takes too long) the 1v1 gets a few
// hundred ticks, is left through the debug menu's "Exit", and the results are reached through "Start
// simulation" with every army deleted, a battle decided at once.
//
// Usage: quillmarch_e2e <artifact directory> [--short-battle], run from the directory holding shaders/
// and Modules/.
// Screenshots of the menu, deployment, the markers, the deck and minimap, the debug graphs, the battle,
// the results and the map tool land in the artifact directory. Exit status 0 when every check passed.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "Activities/FieldSimMapGeneratorClient.h"
#include "Activities/MainMenu.h"
#include "AttackRound.h"
#include "Audio/AudioFSM.h"
#include "BattleQueries.h"
#include "BuildInfo.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "GuiClick.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Server/Components.h"

namespace {

// The harness's window: big enough for every window of the game, small enough for software rendering.
constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 720;
constexpr int ZOOM_IN_NOTCHES = 30;
constexpr int VIEWS_WINDOW_WIDTH = 1900;
constexpr int VIEWS_WINDOW_HEIGHT = 1000;
constexpr int FAST_WINDOW_WIDTH = 192;
constexpr int FAST_WINDOW_HEIGHT = 108;
// The battle screenshot is taken this many ticks after "Done", when the armies are on the move.
constexpr u64 BATTLE_SHOT_TICKS = 60;
constexpr u64 SHORT_BATTLE_TICKS = 300;
constexpr u64 FULL_BATTLE_TICKS = 60000;
// While some of the player's army stands idle, it is sent at the enemy once in this many ticks.
constexpr u64 ORDER_ROUND_TICKS = 1500;
// Fast forward runs a tick in every frame; a whole battle gets more ticks per frame than that, for at
// most this long: the game as it would run on a machine that renders much faster than this one.
constexpr double EXTRA_TICKS_MS = 50.0;

template <class T>
std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Points down a window's content from its first line, one every half line: where a GuiClick looks for an item.
std::vector<ImVec2> ColumnOf(const char* window, float x_fraction) {
    std::vector<ImVec2> points;
    const ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return points;
    const float step = ImGui::GetFrameHeight() * 0.5f;
    const float x = w->Pos.x + w->Size.x * x_fraction;
    for (float y = w->DC.CursorStartPos.y + step; y < w->Pos.y + w->Size.y; y += step) points.emplace_back(x, y);
    return points;
}

// Mouse-wheel notches, as the player turns the wheel: positive away from the player (zoom in).
void PushWheel(int notches) {
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = notches > 0 ? 1 : -1;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&wheel);
    }
}

// One press and release of a key, as SDL reports them.
void PushKey(SDL_Scancode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }
}

// Puts the pointer over the upper middle of the window, where the battle screen shows only the field.
void PointAtField(Engine& engine) {
    SDL_WarpMouseInWindow(engine.GetWindow(), static_cast<int>(engine.GetWidth() / 2), static_cast<int>(engine.GetHeight() / 3));
}

// True when the music state machine is playing exactly the menu's tracks (in any order).
bool MenuMusicPlaying(Engine& engine, const MainMenu& menu) {
    const AudioFSM& fsm = engine.GetAudio().GetFSM();
    return fsm.GetState() == StateTag::PLAYING_PLAYLIST && !menu.GetPlaylist().Empty() &&
           Sorted(fsm.GetContext().playlist.m_tracks) == Sorted(menu.GetPlaylist().m_tracks);
}

// The battle screen when it is on top; otherwise a failed check and none.
FieldSimClient* BattleOnTop(Scenario& run, const Scenario::Frame& f) {
    auto* battle = dynamic_cast<FieldSimClient*>(f.top);
    run.Check(battle != nullptr, "the battle screen is on top");
    return battle;
}

// Where the two sides stand: living divisions and their mean centre, per team.
void LogSides(const FieldSimClient& battle, const Engine& engine) {
    std::string sides;
    for (i32 team = 0; team < 2; ++team) {
        glm::vec2 sum(0.0f);
        int n = 0;
        for (const DivisionMarker& m : battle.GetMarkers()) {
            if (m.team != team) continue;
            sum += m.center;
            ++n;
        }
        const glm::vec2 mean = n > 0 ? sum / static_cast<float>(n) : glm::vec2(0.0f);
        char text[96];
        std::snprintf(text, sizeof(text), " team %d: %d divisions at (%.0f, %.0f);", team, n, static_cast<double>(mean.x),
                      static_cast<double>(mean.y));
        sides += text;
    }
    std::printf("E2E INFO: tick %llu, %.1f ms per frame;%s\n", static_cast<unsigned long long>(battle.GetServer().GetTick()),
                static_cast<double>(engine.GetDeltaTime()), sides.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool short_battle = argc == 3 && std::string(argv[2]) == "--short-battle";
    if (argc != 2 && !short_battle) {
        std::fprintf(stderr, "usage: %s <artifact directory> [--short-battle]\n", argv[0]);
        return 2;
    }
    // Ticks of fast-forwarded battle the "1v1" gets to reach its results. A whole 1v1 takes some twenty
    // thousand; one still undecided after its budget fails the run, unless the battle was meant to be
    // short, in which case the run goes on to the results through a battle decided at once.
    const u64 battle_ticks = short_battle ? SHORT_BATTLE_TICKS : FULL_BATTLE_TICKS;
    Scenario run(argv[1]);
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);

    MainMenu* menu = nullptr;
    GuiClick click;
    u64 done_tick = 0;
    bool battle_shot = false;
    i32 seed_before = 0;
    u64 paused_tick = 0;
    bool undecided = false;     // a short battle was left before its end
    int battle_frame = 0;       // frames of the battle without armies
    size_t army_count = 0;      // the menu's armies when the battle was left
    AttackRound orders(run, {FAST_WINDOW_WIDTH, FAST_WINDOW_HEIGHT});
    bool in_round = false;      // the player is giving orders
    u64 next_round_tick = 0;    // no order round before this tick
    int tool_phase = 0;  // 0: opening the editor's header, 1: pressing the seed's "+"
    std::vector<u32> menu_tracks;
    std::vector<ecs::entity> mine;               // the player's divisions, sorted
    std::array<glm::vec2, 2> box{};              // the selection box's corners in the world
    std::array<glm::vec2, 2> front_drawn{};      // the drawn front's ends in the world
    int order_frame = 0;                         // the frame the drawn front was released in
    u32 order_ticks_start = 0;
    u64 order_exec_tick = 0;
    std::vector<std::pair<ecs::entity, Segment>> queued_fronts;
    ecs::entity target = ecs::null;
    glm::vec2 click_at(0.0f);
    std::vector<ecs::entity> attackers;
    int graphs_frame = 0;  // the frame the "Graphs" header was clicked in

    // --- The menu with the shipped module ------------------------------------------------------------
    run.AddStep("menu loads the shipped module", 10, [&](Scenario::Frame& f) {
        menu = dynamic_cast<MainMenu*>(f.top);
        if (!run.Check(menu != nullptr, "the first activity is the main menu")) return false;
        // The GUI sizes new windows in their first frames; the thumbnails animate from the third.
        if (f.frame < 3) return false;
        run.Check(run.LogCount("CLIENT INFO: Hello!!!\n") == 1, "the menu greets once");
        run.Check(menu->GetModule().GetDivisions().size() == 17, "the module's 17 division records are loaded");
        run.Check(menu->GetModule().GetProceduralMaps().count("Maps/Procedural/Forest.json") == 1, "the forest map template is loaded");
        run.Check(menu->GetStartHorn().has_value(), "the battle horn is known");
        run.Check(menu->GetArmies().size() == 1 && menu->GetArmies()[0].GetDivisions().empty(),
                  "the army builder starts with one empty army");
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music plays");
        menu_tracks = Sorted(menu->GetPlaylist().m_tracks);
        run.Screenshot(f.engine, "menu");

        run.Check(menu->StartDebugBattle(DebugBattle::ONE_V_ONE), "\"1v1\" starts a battle");
        const auto& armies = menu->GetArmies();
        run.Check(armies.size() == 2, "\"1v1\" makes two armies");
        for (const ArmyBuilder& army : armies) run.Check(army.GetDivisions().size() == 22, "each army has 22 divisions");
        run.Check(!armies[0].m_ai && armies[1].m_ai, "army 0 is the player's (AI off), army 1 the computer's");
        return true;
    });

    // --- Deployment -----------------------------------------------------------------------------------
    run.AddStep("deployment, then \"Done\"", 60, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        // Closer in: a livelier picture, and far fewer map tiles for the software renderer. The wheel
        // zooms only with the pointer over the field, not over a window.
        if (f.frame == 0) PointAtField(f.engine);
        if (f.frame == 1) PushWheel(ZOOM_IN_NOTCHES);
        if (f.frame < 3) return false;
        if (f.frame == 3) {
            run.Check(battle->IsDeploying() && battle->GetServer().TestFlags(SIM_DEPLOYMENT), "the battle opens in deployment");
            run.Screenshot(f.engine, "deployment");
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Deployment stage", "Done"), ColumnOf("Deployment stage", 0.5f),
                             "\"Done\" in \"Deployment stage\"");
        }
        if (battle->IsDeploying()) {
            run.Check(click.Step() || !click.Failed(), "found " + click.What());
            return false;
        }
        run.Check(!battle->GetServer().TestFlags(SIM_DEPLOYMENT | SIM_PAUSED), "\"Done\" starts the full battle");
        return true;
    });

    // --- Debug controls: F12 and "Pause"/"Tick" -----------------------------------------------------------
    run.AddStep("F12 toggles the debug menu once per press", 40, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        // A press in frame 0 and one in frame 6 (each with its release); the screen reads them a frame later.
        if (f.frame == 0) {
            run.Check(battle->IsDebugMenuShown(), "the debug menu starts open");
            PushKey(SDL_SCANCODE_F12);
        }
        if (f.frame == 5) {
            run.Check(!battle->IsDebugMenuShown(), "one F12 press closes it");
            PushKey(SDL_SCANCODE_F12);
        }
        if (f.frame < 10) return false;
        run.Check(battle->IsDebugMenuShown(), "the next press opens it again");
        return true;
    });

    run.AddStep("\"Pause\", then \"Tick\" advances exactly one tick", 40, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        if (f.frame == 0) battle->SetPaused(true);
        if (f.frame == 3) {
            paused_tick = battle->GetServer().GetTick();
            battle->StepOnce();
        }
        if (f.frame < 8) return false;
        run.Check(battle->GetServer().GetTick() == paused_tick + 1, "\"Tick\" runs one tick, and only one, while paused");
        battle->SetPaused(false);
        return true;
    });

    // --- Selection and orders through a scripted pointer ---------------------------------------------
    // Pushed SDL button events are not held buttons, so the drags go through FieldSimClient's scripted
    // pointer, which the screen reads exactly as it reads the mouse.
    run.AddStep("a box selects the player's divisions", 20, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        const FieldSimServer& server = battle->GetServer();
        const ecs::registry& reg = server.GetRegistry();
        if (f.frame == 0) {
            // A box around every division of the player's army; enemies inside it are dropped.
            mine = Sorted(server.GetTeamDivisions(0));
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (const ecs::entity d : mine) {
                const Division& div = reg.get<Division>(d);
                const float r = std::max(div.GetFormation().GetWidth(), div.GetFormation().GetDepth()) + 2.0f;
                lo = glm::min(lo, div.GetCenterOfMass() - glm::vec2(r));
                hi = glm::max(hi, div.GetCenterOfMass() + glm::vec2(r));
            }
            box = {lo, hi};
            battle->SetScriptedPointer(ScriptedPointer{PixelOf(*battle, lo), true, false, false});
            return false;
        }
        if (f.frame < 6) {  // held while moving to the far corner, released there
            battle->SetScriptedPointer(ScriptedPointer{PixelOf(*battle, box[1]), f.frame < 5, false, false});
            return false;
        }
        run.Check(Sorted(battle->GetSelectedDivisions()) == mine, "the box selects the player's 22 divisions, and no enemy");
        size_t selected_cards = 0;
        for (const DeckEntry& card : battle->GetDeck()) selected_cards += card.selected ? 1 : 0;
        run.Check(selected_cards == mine.size(), "their deck cards are selected");
        return true;
    });

    run.AddStep("a drawn front re-forms them 15 ticks later", 200, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        const FieldSimServer& server = battle->GetServer();
        const ecs::registry& reg = server.GetRegistry();
        if (f.frame == 0) {
            // A front across the army's way to the enemy, a little ahead of it.
            const glm::vec2 own = MeanCentre(reg, mine), enemy = MeanCentre(reg, server.GetTeamDivisions(1));
            const glm::vec2 ahead = glm::normalize(enemy - own);
            const glm::vec2 side(-ahead.y, ahead.x);
            const glm::vec2 mid = own + ahead * 20.0f;
            front_drawn = {mid - side * 100.0f, mid + side * 100.0f};
            battle->SetScriptedPointer(ScriptedPointer{PixelOf(*battle, front_drawn[0]), false, true, false});
            order_frame = 0;
            return false;
        }
        if (order_frame == 0) {
            // Held past the click time while the end moves, then released.
            if (f.frame == 1) order_ticks_start = SDL_GetTicks();
            const bool hold = SDL_GetTicks() < order_ticks_start + 300 || f.frame < 4;
            battle->SetScriptedPointer(ScriptedPointer{PixelOf(*battle, front_drawn[1]), false, hold, false});
            if (hold) return false;
            order_frame = f.frame;
            return false;
        }
        if (f.frame == order_frame + 1) {
            queued_fronts.clear();
            u64 exec = 0;
            for (const SimCommandEntry& e : server.GetCommandQueue())
                if (const auto* c = std::get_if<SimCommandDivisionReform>(&e.command)) {
                    queued_fronts.emplace_back(c->id, c->formation);
                    exec = std::max(exec, e.exec_tick);
                }
            std::vector<ecs::entity> ids;
            for (const auto& q : queued_fronts) ids.push_back(q.first);
            run.Check(Sorted(ids) == mine, "the drawn front queues one re-form per selected division");
            run.Check(exec >= server.GetTick() + 14 && exec <= server.GetTick() + 15, "the re-forms are stamped 15 ticks ahead");
            order_exec_tick = exec;
            // Nothing to see while the order waits for its tick: cheap frames.
            SDL_SetWindowSize(f.engine.GetWindow(), FAST_WINDOW_WIDTH, FAST_WINDOW_HEIGHT);
            return false;
        }
        if (server.GetTick() <= order_exec_tick) return false;
        bool none_left = true;
        for (const SimCommandEntry& e : server.GetCommandQueue())
            if (std::holds_alternative<SimCommandDivisionReform>(e.command)) none_left = false;
        run.Check(none_left, "every re-form has left the command queue");
        int moved = 0;
        for (const auto& [id, seg] : queued_fronts) {
            const Segment& now = reg.get<Division>(id).GetFormation().GetSegment();
            if (glm::distance(now.a, seg.a) < 0.01f && glm::dot(now.Direction(), seg.Direction()) > 0.999f) ++moved;
        }
        run.Check(moved == static_cast<int>(queued_fronts.size()), "every formation front moved to its ordered place");
        SDL_SetWindowSize(f.engine.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
        return true;
    });

    run.AddStep("a right click on an enemy attacks it 15 ticks later", 200, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        const FieldSimServer& server = battle->GetServer();
        const ecs::registry& reg = server.GetRegistry();
        // The pointer is read through the camera: the window is back to its size first.
        if (f.frame < 3) return false;
        if (f.frame == 3) {
            run.Check(f.engine.GetWidth() == WINDOW_WIDTH, "the window is back to its size for the click");
            // The enemy division nearest the player's army, clicked on one of its soldiers.
            target = NearestEnemyDivision(server, MeanCentre(reg, mine));
            const component::position& p = reg.get<component::position>(reg.get<Division>(target).GetAgents().at(0));
            click_at = PixelOf(*battle, {p.x, p.y});
            battle->SetScriptedPointer(ScriptedPointer{click_at, false, true, false});
            return false;
        }
        if (f.frame == 4) {
            battle->SetScriptedPointer(ScriptedPointer{click_at, false, false, false});
            return false;
        }
        if (f.frame == 5) {
            attackers.clear();
            u64 exec = 0;
            bool one_target = true;
            for (const SimCommandEntry& e : server.GetCommandQueue())
                if (const auto* c = std::get_if<SimCommandDivisionAttack>(&e.command)) {
                    attackers.push_back(c->id);
                    one_target = one_target && reg.get<Division>(c->target).GetTeam() == 1;
                    exec = std::max(exec, e.exec_tick);
                }
            run.Check(!attackers.empty() && one_target, "the click queues attacks on the enemy division under the pointer");
            for (const ecs::entity a : attackers)
                run.Check(std::binary_search(mine.begin(), mine.end(), a), "only selected divisions attack");
            run.Check(exec >= server.GetTick() + 14 && exec <= server.GetTick() + 15, "the attacks are stamped 15 ticks ahead");
            order_exec_tick = exec;
            battle->SetScriptedPointer(std::nullopt);
            SDL_SetWindowSize(f.engine.GetWindow(), FAST_WINDOW_WIDTH, FAST_WINDOW_HEIGHT);
            return false;
        }
        if (server.GetTick() <= order_exec_tick) return false;
        bool none_left = true;
        for (const SimCommandEntry& e : server.GetCommandQueue())
            if (std::holds_alternative<SimCommandDivisionAttack>(e.command)) none_left = false;
        run.Check(none_left, "every attack has left the command queue");
        int busy = 0;
        for (const ecs::entity a : attackers)
            if (reg.get<Division>(a).GetAI().GetStatus() != DivisionStatus::IDLE) ++busy;
        run.Check(busy == static_cast<int>(attackers.size()), "every attacking division's AI is no longer idle");
        return true;
    });

    // --- Views: markers, deck and minimap, the debug graphs ------------------------------------------
    run.AddStep("markers, deck and minimap, debug graphs", 200, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        // Markers show while Space is held; a pushed key event is not a held key, so the key state
        // SDL keeps is set directly, as the X server would set it.
        Uint8* keys = const_cast<Uint8*>(SDL_GetKeyboardState(nullptr));
        if (f.frame == 0) {
            // The deck leaves room for the minimap only on a wide screen: the game's own 1900 x 1000.
            SDL_SetWindowSize(f.engine.GetWindow(), VIEWS_WINDOW_WIDTH, VIEWS_WINDOW_HEIGHT);
            keys[SDL_SCANCODE_SPACE] = 1;
            // Still pictures: the world waits while they are taken.
            battle->SetPaused(true);
            return false;
        }
        // Held again in every frame: the window's resize may let SDL reset its key state.
        if (f.frame < 4) {
            keys[SDL_SCANCODE_SPACE] = 1;
            return false;
        }
        if (f.frame == 4) {
            run.Check(f.engine.GetWidth() == VIEWS_WINDOW_WIDTH, "the window is widened for the views");
            run.Check(battle->IsShowingMarkers(), "Space shows the division markers");
            run.Check(battle->GetMarkers().size() == 44, "one marker per division, 44 in all");
            run.Screenshot(f.engine, "markers");
            keys[SDL_SCANCODE_SPACE] = 0;
            return false;
        }
        if (f.frame == 6) {
            run.Check(!battle->IsShowingMarkers(), "the markers go when Space is let go");
            run.Check(battle->GetDeckRect().has_value() && battle->GetMinimapRect().has_value(), "the deck and the minimap are drawn");
            if (battle->GetDeckRect() && battle->GetMinimapRect())
                run.Check(battle->GetMinimapRect()->x0 > battle->GetDeckRect()->x1, "the minimap sits right of the deck");
            run.Screenshot(f.engine, "deck_minimap");
            // Tall enough for the three graphs once the window is scrolled down to their header.
            ImGui::SetWindowPos("Debug Menu", ImVec2(10, 5));
            ImGui::SetWindowSize("Debug Menu", ImVec2(640, VIEWS_WINDOW_HEIGHT - 10));
            return false;
        }
        if (f.frame < 8) return false;
        const ImGuiID header = WindowItemId("Debug Menu", "Graphs");
        ImGuiWindow* w = ImGui::FindWindowByName("Debug Menu");
        if (!run.Check(w != nullptr, "the debug menu is there")) return false;
        // Three lines of text and six rows of buttons and headers above the header; the column scan is
        // the fallback.
        const float rows_above = 3.0f * ImGui::GetTextLineHeightWithSpacing() + 6.0f * ImGui::GetFrameHeightWithSpacing();
        if (f.frame == 8) {
            std::vector<ImVec2> points{
                ImVec2(w->Pos.x + w->Size.x * 0.3f, w->DC.CursorStartPos.y + rows_above + ImGui::GetFrameHeight() * 0.5f)};
            for (const ImVec2& p : ColumnOf("Debug Menu", 0.3f)) points.push_back(p);
            click = GuiClick(f.engine.GetWindow(), header, points, "the \"Graphs\" header");
        }
        if (graphs_frame == 0) {
            if (!click.Step()) return !run.Check(!click.Failed(), "found " + click.What());
            graphs_frame = f.frame;
            ImGui::SetScrollY(w, rows_above);
            return false;
        }
        if (f.frame < graphs_frame + 3) return false;
        run.Check(w->StateStorage.GetInt(header, 0) != 0, "the \"Graphs\" header is open");
        run.Screenshot(f.engine, "debug_graphs");
        // Back to the harness's window and the debug menu as it was, for a cheap fast forward.
        w->StateStorage.SetInt(header, 0);
        ImGui::SetWindowSize("Debug Menu", ImVec2(0, 0));
        SDL_SetWindowSize(f.engine.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
        battle->SetPaused(false);
        done_tick = battle->GetServer().GetTick();
        battle->SetFastForward(true);
        return true;
    });

    // --- The battle to its end --------------------------------------------------------------------------
    run.AddStep("fast forward until \"Battle Results\"", 200000, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        const FieldSimServer& server = battle->GetServer();
        if (in_round) {
            in_round = !orders.Step(f.engine, *battle);
            return false;
        }
        const u64 tick = server.GetTick();
        if (!battle_shot && tick >= done_tick + BATTLE_SHOT_TICKS) {
            run.Screenshot(f.engine, "battle");
            battle_shot = true;
            // A small window (and with it a small view of the map) keeps the fast-forwarded frames
            // cheap for the software renderer until the battle is decided.
            SDL_SetWindowSize(f.engine.GetWindow(), FAST_WINDOW_WIDTH, FAST_WINDOW_HEIGHT);
        }
        if (f.frame % 100 == 0) LogSides(*battle, f.engine);
        if (battle->IsBattleOver()) {
            std::printf("E2E INFO: decided after %llu ticks of battle and %d order rounds\n",
                        static_cast<unsigned long long>(tick - done_tick), orders.Given());
            SDL_SetWindowSize(f.engine.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
            run.Check(server.TestFlags(SIM_PAUSED), "the decision pauses the battle");
            return true;
        }
        if (tick >= done_tick + battle_ticks) {
            SDL_SetWindowSize(f.engine.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
            if (!run.Check(short_battle, "the \"1v1\" is decided within " + std::to_string(battle_ticks) + " ticks")) return false;
            std::printf("E2E INFO: \"1v1\" left after %llu ticks of battle, as a short battle\n",
                        static_cast<unsigned long long>(battle_ticks));
            undecided = true;
            return true;
        }
        if (!short_battle && battle_shot && tick >= next_round_tick && AnyIdle(server, 0)) {
            next_round_tick = tick + ORDER_ROUND_TICKS;
            in_round = !orders.Step(f.engine, *battle);
            return false;
        }
        if (short_battle) return false;
        // More ticks in this frame, until the time is up, the battle is decided or orders are due.
        const auto start = std::chrono::steady_clock::now();
        while (!battle->IsBattleOver() &&
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < EXTRA_TICKS_MS) {
            const u64 now = server.GetTick();
            if (now >= done_tick + battle_ticks || (now >= next_round_tick && AnyIdle(server, 0))) break;
            battle->Update();
        }
        return false;
    });

    // --- Only after a short battle: a battle that is decided at once ---------------------------------------
    run.AddStep("a short battle is left with the debug menu's \"Exit\"", 200, [&](Scenario::Frame& f) {
        if (!undecided) return true;
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        battle->ExitBattle();
        return true;
    });

    run.AddStep("after a short battle, one without armies is won at once", 300, [&](Scenario::Frame& f) {
        if (!undecided) return true;
        if (f.top == menu) {
            if (f.frame == 0) run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts");
            // "Delete army" on the open tab, one army per frame, then "Start simulation".
            if (!menu->GetArmies().empty()) {
                menu->DeleteSelectedArmy();
                return false;
            }
            run.Check(menu->StartBattle(), "\"Start simulation\" starts a battle with no armies");
            return false;
        }
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        if (battle_frame++ == 0) {
            PointAtField(f.engine);
            PushWheel(ZOOM_IN_NOTCHES);
        }
        if (!battle->IsBattleOver()) return false;
        run.Check(battle->IsVictory(), "no armies: a victory");
        run.Check(battle->GetServer().TestFlags(SIM_PAUSED), "the decision pauses the battle");
        return true;
    });

    run.AddStep("results, then \"Exit\"", 200, [&](Scenario::Frame& f) {
        FieldSimClient* battle = BattleOnTop(run, f);
        if (battle == nullptr) return false;
        // The results window is drawn from the frame after the decision; the window is back to its size
        // a frame or two later.
        if (f.frame < 4) return false;
        if (f.frame == 4) {
            run.Check(f.engine.GetWidth() == WINDOW_WIDTH && f.engine.GetHeight() == WINDOW_HEIGHT,
                      "the window is back to its size for the results");
            run.Check(battle->IsResultsMusicPlayed(), "the outcome's track was started");
            std::printf("E2E INFO: the battle ended in %s after %llu ticks\n", battle->IsVictory() ? "VICTORY!" : "DEFEAT!",
                        static_cast<unsigned long long>(battle->GetServer().GetTick()));
            run.Screenshot(f.engine, "results");
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Battle Results", "Exit"), ColumnOf("Battle Results", 0.25f),
                             "\"Exit\" in \"Battle Results\"");
        }
        // The engine pops the screen at the end of the frame in which "Exit" was pressed.
        if (battle->m_flags & ACTIVITY_FINISHED) return true;
        run.Check(click.Step() || !click.Failed(), "found " + click.What());
        return false;
    });

    // --- Back in the menu, then the map tool ---------------------------------------------------------
    run.AddStep("the menu resumes with its music", 5, [&](Scenario::Frame& f) {
        if (!run.Check(f.top == menu, "the menu is on top again")) return false;
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts");
        run.Check(Sorted(menu->GetPlaylist().m_tracks) == menu_tracks, "the menu keeps its tracks");
        army_count = menu->GetArmies().size();
        run.Check(undecided ? army_count == 0 : army_count == 2 && !menu->GetArmies()[0].m_ai,
                  "the army list stays the menu's");
        run.Check(menu->OpenMapTool(), "\"Field Map Generator\" opens the tool");
        return true;
    });

    run.AddStep("an edit in the map tool rebuilds the map", 400, [&](Scenario::Frame& f) {
        auto* tool = dynamic_cast<FieldSimMapGeneratorClient*>(f.top);
        if (!run.Check(tool != nullptr, "the map tool is on top")) return false;
        if (f.frame == 0) PushWheel(ZOOM_IN_NOTCHES);
        if (f.frame < 2) return false;
        if (f.frame == 2) {
            run.Check(tool->GetBuildCount() == 1 && tool->GetMap().HasTiles(), "the tool opens with one built map");
            seed_before = tool->GetBuilder().GetSeed();
            // Room for the whole editor; the GUI would otherwise keep the window at its first, closed size.
            ImGui::SetWindowPos("Menu", ImVec2(20, 20));
            ImGui::SetWindowSize("Menu", ImVec2(560, 620));
            // The header is the line after "Exit"; the column scan is the fallback.
            const ImGuiWindow* w = ImGui::FindWindowByName("Menu");
            const float line = ImGui::GetFrameHeightWithSpacing();
            std::vector<ImVec2> points{ImVec2(w->Pos.x + w->Size.x * 0.3f, w->DC.CursorStartPos.y + line + line * 0.5f)};
            for (const ImVec2& p : ColumnOf("Menu", 0.3f)) points.push_back(p);
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Menu", "Map Procedural Builder"), points,
                             "the \"Map Procedural Builder\" header");
            return false;
        }
        if (tool_phase == 0) {
            if (!click.Step()) return !run.Check(!click.Failed(), "found " + click.What());
            run.Check(tool->GetBuildCount() == 1, "opening the editor does not rebuild the map");
            // The "+" of "Perlin seed" sits at the right end of its item width.
            const ImGuiWindow* w = ImGui::FindWindowByName("Menu");
            const float x = w->DC.CursorStartPos.x + w->ItemWidthDefault - ImGui::GetFrameHeight() * 0.5f;
            // Ten lines and a separator below the first one; the column scan is the fallback.
            const float line = ImGui::GetFrameHeightWithSpacing();
            const float guess = w->DC.CursorStartPos.y + 10.0f * line + ImGui::GetStyle().ItemSpacing.y +
                                ImGui::GetFrameHeight() * 0.5f;
            std::vector<ImVec2> points{ImVec2(x, guess)};
            for (const ImVec2& p : ColumnOf("Menu", 0.0f)) points.emplace_back(x, p.y);
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Menu", "Perlin seed", "+"), points, "the \"+\" of \"Perlin seed\"");
            tool_phase = 1;
            return false;
        }
        if (tool->GetBuildCount() < 2) {
            run.Check(click.Step() || !click.Failed(), "found " + click.What());
            return false;
        }
        run.Check(tool->GetBuildCount() == 2, "one edit rebuilds the map once");
        run.Check(tool->GetBuilder().GetSeed() == seed_before + 1, "the edit raised the seed by one");
        run.Check(tool->GetMap().HasTiles(), "the rebuilt map has tiles");
        run.Screenshot(f.engine, "map_tool");
        tool->Exit();
        return true;
    });

    run.AddStep("back in the menu, \"Exit\"", 5, [&](Scenario::Frame& f) {
        if (!run.Check(f.top == menu, "the menu is on top again")) return false;
        run.Check(run.LogCount("CLIENT INFO: Exiting Field Map Generator\n") == 1, "the tool says goodbye once");
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts after the tool");
        run.Check(menu->GetArmies().size() == army_count, "the tool leaves the army list alone");
        menu->Exit();
        return true;
    });

    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run(
            [](Engine& e) -> IActivity* {
                // Window places from earlier runs would move the windows the harness clicks into.
                ImGui::GetIO().IniFilename = nullptr;
                SDL_SetWindowSize(e.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
                e.UpdateViewport();
                return CreateBaseActivity(e);
            },
            [&](Engine& e, IActivity* top) { run.OnFrame(e, top); });
    }

    const std::string log = run.LogText();
    const std::string last = "ENGINE INFO: Terminating\n";
    run.Check(run.AllStepsDone(), "every step ran (stopped at \"" + run.CurrentStep() + "\")");
    run.Check(log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0,
              "the run ends with \"ENGINE INFO: Terminating\"");
    std::printf("E2E %s: %d failed checks\n", run.Failures() == 0 ? "PASSED" : "FAILED", run.Failures());
    return run.Failures() == 0 ? 0 : 1;
}
