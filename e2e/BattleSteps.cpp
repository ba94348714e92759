// The 1v1 as the player plays it, from deployment to the battle on fast forward.
//
// Index
//   - Deployment: F12 on release, wheel zoom, middle-button pan, Space markers, box selection, a drawn
//     front with its preview, "Done"
//   - The debug menu: "Pause", "Tick"; Escape cancelling both drags; the keys and the wheel on the camera
//   - The views (wide window): the deck's click, Ctrl click, double click and drag; the minimap; "Graphs"
//   - Orders: a box and a Ctrl box, rings after "Tick", a drawn front in battle, a checked attack round,
//     "Fast forward >>>"
#include <SDL.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AttackRound.h"
#include "BattleQueries.h"
#include "Engine/Engine.h"
#include "FieldPlay.h"
#include "Player.h"
#include "RunChecks.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Steps.h"
#include "support/GuiReadback.h"

namespace {

constexpr const char* DEBUG_MENU = "Debug Menu";

// What the battle steps hand on to each other.
struct Shared {
    Picture before;                        // a picture taken before an action, to compare with one after
    Picture preview;                       // the order preview while a front is drawn
    std::vector<ecs::entity> selection;    // the selection before an action that must leave it alone
    std::vector<glm::vec2> positions;      // soldiers' positions before an action
    std::vector<SimCommandEntry> queue;    // the command queue likewise
    glm::vec3 camera{0.0f};
    glm::vec2 view{0.0f};
    glm::vec2 grabbed{0.0f};               // the world point a middle-button drag took hold of
    Segment drawn;                         // a front as drawn, in world units on whole pixels
    std::vector<ecs::entity> group_a, group_b;
    std::vector<ecs::entity> deck_order;
    u64 tick = 0;
    u64 exec_tick = 0;
    std::vector<std::pair<ecs::entity, Segment>> fronts;
    std::vector<u64> order_ids;
};

}  // namespace

void AddBattleSteps(Scenario& run, Player& player, RunState& state) {
    auto shared = std::make_shared<Shared>();
    Shared& s = *shared;

    // --- Deployment -----------------------------------------------------------------------------------
    player.AddStep("deployment: F12 acts on release; the wheel zooms and the middle button pans to the army", 80,
                   [&, shared](Scenario::Frame&, InputScript& script) {
        player.Resize(script, FIELD_WIDTH, FIELD_HEIGHT);
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            run.Check(battle.IsDeploying() && battle.GetServer().TestFlags(SIM_DEPLOYMENT), "the battle opens in deployment");
            state.mine = Sorted(battle.GetServer().GetTeamDivisions(0));
            run.Check(state.mine.size() == 22, "the player has 22 divisions");
            run.Check(battle.IsDebugMenuShown(), "the debug menu starts open");
        });
        // F12 hides the debug menu, which covers part of the field, when it is let go.
        script.KeyDown(SDL_SCANCODE_F12)
            .Wait(InputScript::GUI_LATENCY)
            .Do([&] { run.Check(B(player).IsDebugMenuShown(), "F12 held down changes nothing"); })
            .KeyUp(SDL_SCANCODE_F12)
            .Until([&] { return !B(player).IsDebugMenuShown(); }, 3, "F12 let go hides the debug menu")
            .Wait(1);
        // The army is brought closer, as close as it still fits between the windows: first a middle-button
        // drag pans it to where the zoom will carry it to the middle of the free field, then the wheel
        // zooms in around the middle of the window.
        auto notches = std::make_shared<int>(0);
        const auto free_centre = [] {
            const Rect f = FreeField();
            return glm::round(glm::vec2((f.x0 + f.x1) * 0.5f, (f.y0 + f.y1) * 0.5f));
        };
        script.Do([&, notches] {
            const FieldSimClient& battle = B(player);
            const Camera& camera = battle.GetCamera();
            const Rect army = BoundsOf(SoldierPositions(battle.GetServer().GetRegistry(), state.mine), 4.0f);
            const Rect free = FreeField();
            for (int n = 1; n <= 40; ++n) {
                const glm::vec2 size = glm::vec2(army.Width(), army.Height()) * camera.GetViewport() / Wheeled(camera, n).GetViewSize();
                if (size.x > free.Width() * 0.9f || size.y > free.Height() * 0.9f) break;
                *notches = n;
            }
            s.view = Wheeled(camera, *notches).GetViewSize();
            std::printf("E2E INFO: the army spans %.0f x %.0f world units; %d notches in\n", static_cast<double>(army.Width()),
                        static_cast<double>(army.Height()), *notches);
        });
        // The pan the army needs: from where it shows now to where the zoom around the window's middle
        // will carry it to the middle of the free field. The drag takes hold of the field around the
        // free field's middle and moves it that far.
        auto pan = std::make_shared<glm::vec2>(0.0f);
        Drag(script, player, SDL_BUTTON_MIDDLE,
             Fixed([&, pan, free_centre] {
                 const FieldSimClient& battle = B(player);
                 const Camera& camera = battle.GetCamera();
                 const glm::vec2 middle = camera.GetViewport() * 0.5f;
                 const float k = camera.GetViewSize().x / s.view.x;
                 const glm::vec2 army = FieldPixel(battle, MeanCentre(battle.GetServer().GetRegistry(), state.mine));
                 *pan = glm::round(middle + (free_centre() - middle) / k - army);
                 const glm::vec2 from = free_centre() - glm::round(*pan * 0.5f);
                 s.grabbed = camera.ScreenToWorld(static_cast<i64>(from.x), static_cast<i64>(from.y));
                 return from;
             }),
             Fixed([pan, free_centre] { return free_centre() - glm::round(*pan * 0.5f) + *pan; }),
             [&] {
                 const FieldSimClient& battle = B(player);
                 const glm::vec2 pointer = player.Input().Pointer();
                 const glm::vec2 under = battle.GetCamera().ScreenToWorld(static_cast<i64>(pointer.x), static_cast<i64>(pointer.y));
                 const float pixel = battle.GetCamera().GetViewSize().x / battle.GetCamera().GetViewport().x;
                 run.Check(glm::distance(under, s.grabbed) <= 2.0f * pixel, "the middle-button drag keeps the grabbed point under the pointer");
             });
        script.MoveOnField(Fixed(free_centre), "the middle of the field")
            .Wait(InputScript::GUI_LATENCY)
            .Do([&, notches] { player.Input().Wheel(*notches); })
            .Until([&] { return SameView(B(player).GetCamera(), s.view); }, InputScript::GUI_LATENCY + 2, "the wheel zooms in, one step a notch");
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            const Rect army = ScreenRect(battle, BoundsOf(SoldierPositions(battle.GetServer().GetRegistry(), state.mine), 2.0f));
            run.Check(Contains(FreeField(), army), "the whole army shows between the windows");
        });
    });

    player.AddStep("deployment: Space shows the markers, outlined in the team's colour", 30, [&, shared](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        script.Do([&] { s.before = run.Screenshot(engine, "deployment"); })
            .KeyDown(SDL_SCANCODE_SPACE)
            .Until([&] { return B(player).IsShowingMarkers(); }, 3, "Space held shows the markers")
            // The outlines are drawn a frame after they are queued.
            .Wait(1)
            .Do([&] {
                const FieldSimClient& battle = B(player);
                run.Check(battle.GetMarkers().size() == 44, "one marker per division, 44 in all");
                const Picture shot = run.Screenshot(engine, "markers");
                const std::vector<glm::vec2> edges = VisiblePixels(battle, MarkerEdgePoints(battle, 0));
                const float now = ShareNear(shot, edges, 1, IsPureGreen), earlier = ShareNear(s.before, edges, 1, IsPureGreen);
                std::printf("E2E INFO: team 0's outlines: %zu points, green at %.2f of them with Space, %.2f without\n", edges.size(),
                            static_cast<double>(now), static_cast<double>(earlier));
                run.Check(edges.size() >= 22 && now >= 0.8f && earlier <= 0.2f, "the player's formations are outlined in green where they stand");
            })
            .KeyUp(SDL_SCANCODE_SPACE)
            .Until([&] { return !B(player).IsShowingMarkers(); }, 3, "letting Space go hides the markers");
    });

    player.AddStep("deployment: a left box selects the army; a right-drag front, previewed, re-forms it at once", 80,
                   [&, shared](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        BoxDrag(script, player, [&] { return BoundsOf(SoldierPositions(B(player).GetServer().GetRegistry(), state.mine), 2.0f); });
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            run.Check(Sorted(battle.GetSelectedDivisions()) == state.mine, "the left box selects every division of the player");
            run.Check(std::all_of(battle.GetDeck().begin(), battle.GetDeck().end(), [](const DeckEntry& c) { return c.selected; }),
                      "and marks every card of the deck");
            run.Check(battle.GetServer().GetCommandQueue().empty(), "a box gives no orders");
            // The army's front, a little further back in its zone.
            const ecs::registry& reg = battle.GetServer().GetRegistry();
            for (const ecs::entity e : reg.view<Army>())
                if (reg.get<Army>(e).GetTeam() == 0) {
                    const Segment front = reg.get<Army>(e).GetFront();
                    s.drawn = OnPixels(battle, front.Translated(-8.0f * front.Normal()));
                }
        });
        script.Do([&] {
            s.before = CapturePicture(static_cast<int>(engine.GetWidth()), static_cast<int>(engine.GetHeight()));
            s.positions = SoldierPositions(B(player).GetServer().GetRegistry(), state.mine);
        });
        Drag(script, player, SDL_BUTTON_RIGHT, Fixed([&] { return FieldPixel(B(player), s.drawn.a); }),
             Fixed([&] { return FieldPixel(B(player), s.drawn.b); }), [&] { s.preview = run.Screenshot(engine, "deployment_preview"); });
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            const ecs::registry& reg = battle.GetServer().GetRegistry();
            run.Check(run.LogCount("CLIENT WARN: Unable to instant reform\n") == 0, "the front fits the deployment zone");
            run.Check(FrontsOnLine(reg, state.mine, s.drawn), "every division re-formed at once along the drawn front");
            run.Check(battle.GetServer().GetCommandQueue().empty(), "during deployment a front is no order in the queue");
            run.Check(Sorted(battle.GetSelectedDivisions()) == state.mine, "the right button leaves the selection alone");
            // The soldiers now stand on the slots the preview showed while the front was drawn: white rings,
            // drawn under the soldiers, so seen where no soldier stood then.
            std::vector<glm::vec2> free_slots;
            for (const glm::vec2& slot : SoldierPositions(reg, state.mine))
                if (std::none_of(s.positions.begin(), s.positions.end(), [slot](glm::vec2 p) { return glm::distance(p, slot) < 1.0f; }))
                    free_slots.push_back(slot);
            const std::vector<glm::vec2> slots = VisiblePixels(battle, free_slots);
            const float shown = ShareNear(s.preview, slots, 1, IsWhite), earlier = ShareNear(s.before, slots, 1, IsWhite);
            std::printf("E2E INFO: preview: %zu slots in view, white at %.2f of them while drawn, %.2f before\n", slots.size(),
                        static_cast<double>(shown), static_cast<double>(earlier));
            run.Check(slots.size() >= 50 && shown >= 0.7f && earlier <= 0.3f, "the preview showed white rings where the soldiers now stand");
        });
    });

    player.AddStep("\"Done\" starts the battle", 20, [&](Scenario::Frame&, InputScript& script) {
        script.ClickLabel("Deployment stage", "Done").Do([&] {
            const FieldSimClient& battle = B(player);
            run.Check(!battle.IsDeploying() && !battle.GetServer().TestFlags(SIM_DEPLOYMENT | SIM_PAUSED), "\"Done\" starts the full battle");
            state.done_tick = battle.GetServer().GetTick();
        });
    });

    // --- The debug menu, Escape, the camera's keys and wheel --------------------------------------------
    player.AddStep("F12 shows the debug menu again, its camera's lines whole; \"Pause\", then \"Tick\" runs exactly one tick", 80,
                   [&, shared](Scenario::Frame&, InputScript& script) {
        script.Tap(SDL_SCANCODE_F12)
            .Until([&] { return B(player).IsDebugMenuShown(); }, 3, "F12 shows the debug menu again")
            .Wait(1)
            // The window opened wide and tall enough for the camera's section: nothing of it cut off.
            .ClickLabel(DEBUG_MENU, "Camera")
            .Wait(1)
            .Do([&] {
                const ImGuiWindow* w = ImGui::FindWindowByName(DEBUG_MENU);
                const std::string text = WindowText(DEBUG_MENU);
                const size_t aspect = text.find("aspect ratio: {window: ");
                run.Check(w != nullptr && w->ScrollMax.x == 0.0f && w->ScrollMax.y == 0.0f && text.find("Fast forward >>>") != std::string::npos &&
                              aspect != std::string::npos && text.find('}', aspect) != std::string::npos &&
                              text.find("Pixel perfect") != std::string::npos,
                          "the debug menu shows \"Fast forward >>>\" and the camera's lines whole (it reads \"" + text + "\")");
            })
            .ClickLabel(DEBUG_MENU, "Camera")
            .ClickLabel(DEBUG_MENU, "Pause")
            .Do([&] {
                run.Check(B(player).GetServer().TestFlags(SIM_PAUSED), "\"Pause\" pauses the battle");
                s.tick = B(player).GetServer().GetTick();
            })
            .Wait(2)
            .Do([&] { run.Check(B(player).GetServer().GetTick() == s.tick, "no tick runs while paused"); })
            .ClickLabel(DEBUG_MENU, "Tick")
            .Wait(1)
            .Do([&] {
                const FieldSimServer& server = B(player).GetServer();
                run.Check(server.GetTick() == s.tick + 1, "\"Tick\" runs one tick, and only one, while paused");
                run.Check(server.TestFlags(SIM_PAUSED) && !server.TestFlags(SIM_STEP_ONCE), "and the battle stays paused");
            })
            // The field again, without the debug menu over it.
            .Tap(SDL_SCANCODE_F12)
            .Until([&] { return !B(player).IsDebugMenuShown(); }, 3, "F12 hides the debug menu");
    });

    player.AddStep("Escape cancels a right drag and a box", 60, [&, shared](Scenario::Frame&, InputScript& script) {
        const auto remember = [&] {
            s.selection = B(player).GetSelectedDivisions();
            s.queue = B(player).GetServer().GetCommandQueue();
        };
        const auto unchanged = [&](const std::string& what) {
            run.Check(B(player).GetSelectedDivisions() == s.selection, what + ": the selection stays as it was");
            run.Check(!NewPlayerOrders(B(player), s.queue), what + ": no order is given");
        };
        // A front drawn across the field, then Escape, then the button let go; a box likewise. A box over
        // empty field would select nothing, and so empty the selection; cancelled, it does not.
        const auto field_at = [](float x, float y) {
            return Fixed([x, y] { const Rect f = FreeField(); return glm::round(glm::vec2(f.x0 + f.Width() * x, f.y0 + f.Height() * y)); });
        };
        const struct {
            Uint8 button;
            float from, to;
            const char* what;
        } drags[] = {{SDL_BUTTON_RIGHT, 0.3f, 0.7f, "a front cancelled by Escape"}, {SDL_BUTTON_LEFT, 0.02f, 0.1f, "a box cancelled by Escape"}};
        script.Do(remember);
        for (const auto& d : drags) {
            const auto dragging = [&player, button = d.button] {
                const BattleOrders& orders = B(player).GetOrders();
                return button == SDL_BUTTON_RIGHT ? orders.GetArrow().IsRunning() : orders.GetSelect().IsDragging();
            };
            script.MoveOnField(field_at(d.from, d.from), "the start of the drag")
                .Wait(InputScript::GUI_LATENCY)
                .Press(d.button)
                .Wait(InputScript::GUI_LATENCY)
                .MoveOnField(field_at(d.to, d.to), "the end of the drag")
                .UntilWithin(dragging, 30, std::chrono::seconds(5), std::string(d.what) + ": the drag counts")
                .Tap(SDL_SCANCODE_ESCAPE)
                .Until([dragging] { return !dragging(); }, 3, std::string(d.what) + ": Escape ends the drag")
                .Release(d.button)
                .Wait(InputScript::GUI_LATENCY)
                .Do([unchanged, what = std::string(d.what)] { unchanged(what); });
        }
    });

    player.AddStep("W/A/S/D and the arrow keys pan; the wheel zooms out and back in", 80, [&, shared](Scenario::Frame&, InputScript& script) {
        // Each pair holds one key of each axis: the signs tell each key's direction apart.
        struct Pair {
            SDL_Scancode vertical, horizontal;
            float dy, dx;
            const char* name;
        };
        static const Pair pairs[] = {{SDL_SCANCODE_W, SDL_SCANCODE_A, -1, -1, "W and A"},
                                     {SDL_SCANCODE_S, SDL_SCANCODE_D, 1, 1, "S and D"},
                                     {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, -1, 1, "Up and Right"},
                                     {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, 1, -1, "Down and Left"}};
        script.MoveOnField(OpenFieldPixel, "the field").Wait(InputScript::GUI_LATENCY);
        for (const Pair& pair : pairs) {
            script.Do([&] { s.camera = B(player).GetCamera().GetPosition(); })
                .KeyDown(pair.vertical)
                .KeyDown(pair.horizontal)
                .Wait(3)
                .KeyUp(pair.vertical)
                .KeyUp(pair.horizontal)
                .Wait(1)
                .Do([&run, &player, &s, &pair] {
                    const glm::vec3 moved = B(player).GetCamera().GetPosition() - s.camera;
                    run.Check(moved.x * pair.dx > 0.0f && moved.y * pair.dy > 0.0f, std::string(pair.name) + " pan the camera their ways");
                });
        }
        script.Do([&] { s.view = Wheeled(B(player).GetCamera(), -2).GetViewSize(); })
            .Wheel(-2)
            .Until([&] { return SameView(B(player).GetCamera(), s.view); }, InputScript::GUI_LATENCY + 2,
                   "the wheel turned toward the player zooms out, a step a notch")
            .Do([&] { s.view = Wheeled(B(player).GetCamera(), 2).GetViewSize(); })
            .Wheel(2)
            .Until([&] { return SameView(B(player).GetCamera(), s.view); }, InputScript::GUI_LATENCY + 2, "the wheel turned away zooms back in");
    });

    // --- The views, in a wide window --------------------------------------------------------------------
    player.AddStep("the deck: a click, a Ctrl click, a double click, a card dragged onto another", 90, [&, shared](Scenario::Frame&, InputScript& script) {
        player.Resize(script, VIEWS_WIDTH, VIEWS_HEIGHT);
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            run.Check(battle.GetDeckRect().has_value() && battle.GetMinimapRect().has_value(), "the deck and the minimap are drawn");
            if (battle.GetDeckRect() && battle.GetMinimapRect())
                run.Check(battle.GetMinimapRect()->x0 > battle.GetDeckRect()->x1, "the minimap sits right of the deck");
        });
        const auto division = [&player](size_t i) { return B(player).GetDeck().at(i).division; };
        // Every card is marked (the whole army is selected): a click on one without Ctrl unmarks the
        // others and flips its own, so nothing stays selected. Ctrl clicks then add one card after another.
        ClickCard(script, player, 1);
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            run.Check(battle.GetSelectedDivisions().empty(), "a click on a marked card, without Ctrl, leaves nothing selected");
            run.Check(std::none_of(battle.GetDeck().begin(), battle.GetDeck().end(), [](const DeckEntry& c) { return c.selected; }),
                      "and no card marked");
        });
        script.KeyDown(SDL_SCANCODE_LCTRL).Wait(InputScript::GUI_LATENCY);
        ClickCard(script, player, 4);
        ClickCard(script, player, 1);
        script.KeyUp(SDL_SCANCODE_LCTRL).Do([&, division] {
            const FieldSimClient& battle = B(player);
            run.Check(battle.GetSelectedDivisions() == std::vector<ecs::entity>{division(4), division(1)}, "Ctrl clicks add their cards' divisions");
            size_t marked = 0;
            for (const DeckEntry& card : battle.GetDeck()) marked += card.selected ? 1 : 0;
            run.Check(battle.GetDeck()[1].selected && battle.GetDeck()[4].selected && marked == 2, "and mark those cards only");
        });
        // A double click finds the division: the view centred on it.
        DoubleClickCard(script, player, [] { return size_t{7}; });
        script.Do([&, division] {
                const FieldSimClient& battle = B(player);
                const std::string name = battle.GetDeck()[7].name;
                run.Check(run.LogCount("CLIENT DEBUG: double click " + name + "\n") == 1, "the double click is read as one");
                const glm::vec2 centre = battle.GetServer().GetRegistry().get<Division>(division(7)).GetCenterOfMass();
                run.Check(glm::distance(battle.GetCamera().GetCenter(), centre) < 0.5f, "a double click centres the view on the card's division");
                run.Check(battle.GetSelectedDivisions() == std::vector<ecs::entity>{division(7)}, "and selects it");
            });
        // Card 0 dragged onto card 3 takes its place; the cards between move up.
        script.Do([&] { s.deck_order = DeckDivisions(B(player)); })
            .PointAtGui([&player]() -> std::optional<glm::vec2> {
                const auto card = CardOf(B(player), 0);
                return card ? std::optional(card->centre) : std::nullopt;
            }, DECK, "card 0 of the deck")
            .Press(SDL_BUTTON_LEFT)
            .Wait(InputScript::GUI_LATENCY)
            .Move([&player]() -> std::optional<glm::vec2> { return CardOf(B(player), 0)->centre + glm::vec2(30.0f, 0.0f); }, "past the drag threshold")
            .Wait(InputScript::GUI_LATENCY)
            .Move([&player]() -> std::optional<glm::vec2> { return CardOf(B(player), 3)->centre; }, "card 3 of the deck")
            .Wait(InputScript::GUI_LATENCY)
            .Release(SDL_BUTTON_LEFT)
            .Wait(InputScript::GUI_LATENCY)
            .Do([&] {
                const std::vector<ecs::entity>& o = s.deck_order;
                std::vector<ecs::entity> expected{o[1], o[2], o[3], o[0]};
                expected.insert(expected.end(), o.begin() + 4, o.end());
                run.Check(DeckDivisions(B(player)) == expected, "card 0 dropped on card 3: the order is 1, 2, 3, 0, 4, ...");
            });
    });

    player.AddStep("a click on the minimap moves the view; the wheel over the debug menu scrolls it, \"Graphs\"", 80,
                   [&, shared](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        // The enemy army's middle, on the minimap.
        auto target = std::make_shared<glm::vec2>(0.0f);
        script.ClickGui([&, target]() -> std::optional<glm::vec2> {
            const FieldSimClient& battle = B(player);
            *target = MeanCentre(battle.GetServer().GetRegistry(), LivingDivisions(battle.GetServer(), 1));
            return MinimapPixel(battle, *target);
        }, MINIMAP_TITLE, "the enemy army on the minimap")
            .Do([&, target] {
                const FieldSimClient& battle = B(player);
                const float minimap_pixel = static_cast<float>(battle.GetServer().GetMap().GetSize().width) / 80.0f;
                run.Check(glm::distance(battle.GetCamera().GetCenter(), *target) < minimap_pixel, "the minimap click centres the view there");
            });
        // The debug menu's "Graphs", and the wheel over the window: it scrolls the window, and the view stays.
        script.Tap(SDL_SCANCODE_F12)
            .Until([&] { return B(player).IsDebugMenuShown(); }, 3, "F12 shows the debug menu")
            .Wait(1)
            .ClickLabel(DEBUG_MENU, "Graphs")
            .Wait(1)
            .Do([&] {
                ImGuiWindow* w = ImGui::FindWindowByName(DEBUG_MENU);
                run.Check(w != nullptr && w->StateStorage.GetInt(ImHashStr("Graphs", 0, w->ID), 0) != 0, "the \"Graphs\" header opens");
            })
            // Over its scrollbar, where no plot takes the wheel for its own zoom.
            .Move([]() -> std::optional<glm::vec2> {
                const ImGuiWindow* w = ImGui::FindWindowByName(DEBUG_MENU);
                if (w == nullptr || !w->ScrollbarY) return std::nullopt;
                return glm::round(glm::vec2(w->Pos.x + w->Size.x - ImGui::GetStyle().ScrollbarSize * 0.5f - 1.0f, w->Pos.y + w->Size.y * 0.5f));
            }, "the debug menu's scrollbar")
            .Wait(InputScript::GUI_LATENCY)
            .Do([&] { s.view = B(player).GetCamera().GetViewSize(); })
            .Wheel(-3)
            .Wait(InputScript::GUI_LATENCY + 1)
            .Do([&] {
                const ImGuiWindow* w = ImGui::FindWindowByName(DEBUG_MENU);
                run.Check(w != nullptr && w->Scroll.y > 0.0f, "the wheel over the debug menu scrolls it");
                run.Check(SameView(B(player).GetCamera(), s.view), "and does not zoom the view");
                run.Screenshot(engine, "debug_graphs");
            })
            .Wheel(3)
            .Wait(InputScript::GUI_LATENCY + 1)
            .ClickLabel(DEBUG_MENU, "Graphs")
            .Tap(SDL_SCANCODE_F12)
            .Until([&] { return !B(player).IsDebugMenuShown(); }, 3, "F12 hides the debug menu");
        player.Resize(script, FIELD_WIDTH, FIELD_HEIGHT);
    });

    // --- Orders -----------------------------------------------------------------------------------------
    player.AddStep("a box and a Ctrl box select the army; \"Tick\" rings the selected soldiers", 120, [&, shared](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        // Back to the army: a double click on the card of its middle division, then the middle button
        // brings it from the window's middle to the free field's middle.
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            const std::vector<ecs::entity> order = LeftToRight(battle.GetServer().GetRegistry(), state.mine);
            s.group_a.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2));
            s.group_b.assign(order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2), order.end());
        });
        auto middle = std::make_shared<ecs::entity>(ecs::null);
        DoubleClickCard(script, player, [&, middle] {
            const FieldSimClient& battle = B(player);
            *middle = LeftToRight(battle.GetServer().GetRegistry(), state.mine).at(state.mine.size() / 2);
            for (size_t i = 0; i < battle.GetDeck().size(); ++i)
                if (battle.GetDeck()[i].division == *middle) return i;
            return size_t{0};
        });
        script.Until([&, middle] {
            const FieldSimClient& battle = B(player);
            return glm::distance(battle.GetCamera().GetCenter(), battle.GetServer().GetRegistry().get<Division>(*middle).GetCenterOfMass()) < 0.5f;
        }, 2, "the double click centres the view on the army's middle division");
        Drag(script, player, SDL_BUTTON_MIDDLE, Fixed([] { const ImVec2 d = ImGui::GetIO().DisplaySize; return glm::round(glm::vec2(d.x, d.y) * 0.5f); }),
             Fixed([] { const Rect f = FreeField(); return glm::round(glm::vec2((f.x0 + f.x1) * 0.5f, (f.y0 + f.y1) * 0.5f)); }));
        // The left half of the army in one box, around its divisions' middles.
        const auto box_around = [&player](const std::vector<ecs::entity>* group) {
            return [&player, group] {
                const ecs::registry& reg = B(player).GetServer().GetRegistry();
                std::vector<glm::vec2> centres;
                for (const ecs::entity d : *group) centres.push_back(reg.get<Division>(d).GetCenterOfMass());
                return BoundsOf(centres, 1.5f);
            };
        };
        BoxDrag(script, player, box_around(&s.group_a));
        script.Do([&] { run.Check(Sorted(B(player).GetSelectedDivisions()) == Sorted(s.group_a), "a box selects the divisions in it, and only those"); });
        // One tick refreshes what the screen shows of the selection: rings under its soldiers, not under the others.
        script.Tap(SDL_SCANCODE_F12)
            .Until([&] { return B(player).IsDebugMenuShown(); }, 3, "F12 shows the debug menu")
            .Wait(1)
            .ClickLabel(DEBUG_MENU, "Tick")
            .Tap(SDL_SCANCODE_F12)
            .Until([&] { return !B(player).IsDebugMenuShown(); }, 3, "F12 hides the debug menu")
            .Wait(1)
            .Do([&] {
                const FieldSimClient& battle = B(player);
                const ecs::registry& reg = battle.GetServer().GetRegistry();
                const Picture shot = run.Screenshot(engine, "selection");
                // A ring lies under its soldier's sprite and shows only where no sprite covers it, in some
                // divisions hardly at all: rings show at most selected divisions, and at none of the others.
                int ringed = 0, bare = 0, shown = 0;
                for (const auto* group : {&s.group_a, &s.group_b}) {
                    for (const ecs::entity d : *group) {
                        const std::vector<glm::vec2> soldiers = VisiblePixels(battle, SoldierPositions(reg, {d}));
                        if (soldiers.empty()) continue;
                        const float share = ShareNear(shot, soldiers, 1, IsPureGreen);
                        if (group == &s.group_a) {
                            ++shown;
                            ringed += share >= 0.05f ? 1 : 0;
                        } else {
                            bare += share <= 0.01f ? 1 : 0;
                        }
                    }
                }
                std::printf("E2E INFO: rings show at %d of %d selected divisions in view; %d others without\n", ringed, shown, bare);
                run.Check(shown >= 8 && 2 * ringed > shown && bare == static_cast<int>(s.group_b.size()),
                          "green rings show at the selected divisions' soldiers, at none of the others'");
            });
        // The right half with Ctrl held: added after the left half.
        script.KeyDown(SDL_SCANCODE_LCTRL).Wait(InputScript::GUI_LATENCY);
        BoxDrag(script, player, box_around(&s.group_b));
        script.KeyUp(SDL_SCANCODE_LCTRL).Do([&] {
            const std::vector<ecs::entity>& selection = B(player).GetSelectedDivisions();
            run.Check(Sorted(selection) == state.mine, "a Ctrl box adds the divisions in it");
            run.Check(selection.size() == state.mine.size() &&
                          Sorted(std::vector<ecs::entity>(selection.begin(), selection.begin() + static_cast<std::ptrdiff_t>(s.group_a.size()))) ==
                              Sorted(s.group_a),
                      "after the ones selected before");
        });
    });

    // Frames are not counted here: the re-forms' wait below is bounded by time.
    player.AddStep("\"Unpause\"; a drawn front re-forms the army 15 ticks later", 1 << 30, [&, shared](Scenario::Frame&, InputScript& script) {
        script.Tap(SDL_SCANCODE_F12)
            .Until([&] { return B(player).IsDebugMenuShown(); }, 3, "F12 shows the debug menu")
            .Wait(1)
            .ClickLabel(DEBUG_MENU, "Unpause")
            .Do([&] { run.Check(!B(player).GetServer().TestFlags(SIM_PAUSED), "\"Unpause\" lets the battle run"); })
            .Tap(SDL_SCANCODE_F12)
            .Until([&] { return !B(player).IsDebugMenuShown(); }, 3, "F12 hides the debug menu")
            .Wait(1);
        // A front across the army's way to the enemy, through its middle, as long as the free field allows.
        script.Do([&] {
            const FieldSimClient& battle = B(player);
            const ecs::registry& reg = battle.GetServer().GetRegistry();
            const glm::vec2 own = MeanCentre(reg, state.mine), enemy = MeanCentre(reg, LivingDivisions(battle.GetServer(), 1));
            const glm::vec2 ahead = glm::normalize(enemy - own);
            const glm::vec2 side(-ahead.y, ahead.x);
            const float scale = battle.GetCamera().GetViewport().x / battle.GetCamera().GetViewSize().x;
            const float half = 0.4f * FreeField().Width() / scale;
            s.drawn = OnPixels(battle, Segment(own - side * half, own + side * half));
            s.queue = battle.GetServer().GetCommandQueue();
        });
        Drag(script, player, SDL_BUTTON_RIGHT, Fixed([&] { return FieldPixel(B(player), s.drawn.a); }), Fixed([&] { return FieldPixel(B(player), s.drawn.b); }));
        script.Do([&] {
            const FieldSimServer& server = B(player).GetServer();
            s.fronts.clear();
            s.order_ids.clear();
            s.exec_tick = 0;
            for (const SimCommandEntry& e : server.GetCommandQueue())
                if (const auto* c = std::get_if<SimCommandDivisionReform>(&e.command); c && server.GetRegistry().get<Division>(c->id).GetTeam() == 0) {
                    s.fronts.emplace_back(c->id, c->formation);
                    s.order_ids.push_back(e.id);
                    s.exec_tick = std::max(s.exec_tick, e.exec_tick);
                }
            std::vector<ecs::entity> ids;
            for (const auto& q : s.fronts) ids.push_back(q.first);
            run.Check(Sorted(ids) == state.mine, "the drawn front queues one re-form per selected division");
            run.Check(s.exec_tick >= server.GetTick() + 14 && s.exec_tick <= server.GetTick() + 15, "the re-forms are stamped 15 ticks ahead");
        });
        // Nothing to look at while the orders wait for their tick: a small window draws fast, so fast that
        // no count of frames stands for the half second the ticks take. The world ticks at its own pace
        // here, not once a frame: the wait is for the tick, up to a time only a stuck battle reaches.
        player.Resize(script, FAST_WIDTH, FAST_HEIGHT);
        script.UntilWithin([&] { return B(player).GetServer().GetTick() > s.exec_tick; }, 120, std::chrono::seconds(10),
                           "the re-forms' tick comes").Do([&] {
            const FieldSimClient& battle = B(player);
            const ecs::registry& reg = battle.GetServer().GetRegistry();
            const std::vector<SimCommandEntry> queue = battle.GetServer().GetCommandQueue();
            run.Check(std::none_of(queue.begin(), queue.end(), [&](const SimCommandEntry& e) {
                          return std::find(s.order_ids.begin(), s.order_ids.end(), e.id) != s.order_ids.end();
                      }),
                      "every re-form has left the command queue");
            int moved = 0;
            for (const auto& [id, seg] : s.fronts) {
                const Segment& now = reg.get<Division>(id).GetFormation().GetSegment();
                if (glm::distance(now.a, seg.a) < 0.01f && glm::dot(now.Direction(), seg.Direction()) > 0.999f) ++moved;
            }
            run.Check(moved == static_cast<int>(s.fronts.size()), "every formation front moved to its ordered place");
            run.Check(FrontsOnLine(reg, state.mine, s.drawn), "along the drawn front");
        });
    });

    auto rounds = std::make_shared<AttackRounds>();
    player.AddStep("a right click on an enemy soldier, \"Attack!\" under the pointer, sends every selected division at its division", 160,
                   [&, rounds](Scenario::Frame&, InputScript& script) {
        script.Tap(SDL_SCANCODE_F12).Until([&] { return B(player).IsDebugMenuShown(); }, 3, "F12 shows the debug menu");
        AddAttackRound(script, player, run, true, {VIEWS_WIDTH, VIEWS_HEIGHT}, rounds);
        script.Do([&, rounds] { run.Check(rounds->given == 1, "the attack was given"); })
            .ClickLabel(DEBUG_MENU, "Fast forward >>>")
            .Do([&] {
                const FieldSimClient& battle = B(player);
                run.Check(battle.IsFastForward() && battle.GetServer().TestFlags(SIM_FAST_FORWARD), "\"Fast forward >>>\" runs the battle fast");
            });
        player.Resize(script, FAST_WIDTH, FAST_HEIGHT);
        // A division's AI takes the order when its turn in the divisions' round comes, up to one tick per
        // division after the order's tick: how many frames that is depends on how fast they are.
        auto all_busy = [&, rounds] {
            const ecs::registry& reg = B(player).GetServer().GetRegistry();
            int busy = 0;
            for (const ecs::entity a : rounds->attackers)
                if (reg.get<Division>(a).IsDead() || reg.get<Division>(a).GetAI().GetStatus() != DivisionStatus::IDLE) ++busy;
            return busy == static_cast<int>(rounds->attackers.size());
        };
        script.Until([&, rounds] { return B(player).GetServer().GetTick() > rounds->exec_tick; }, 60, "the attacks' tick comes")
            .UntilWithin(all_busy, 60, std::chrono::seconds(10), "every attacking division's AI is no longer idle");
    });
}
