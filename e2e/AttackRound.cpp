#include "AttackRound.h"

#include <imgui.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "BattleQueries.h"
#include "Engine/Engine.h"
#include "Player.h"
#include "Scenario.h"
#include "Steps.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "support/GuiReadback.h"

namespace {

struct Round {
    bool skip = false;
    ecs::entity target = ecs::null;  // the enemy division brought into view
    glm::vec2 clicked_centre{0.0f};  // its centre of mass when the minimap click was aimed
    glm::vec2 minimap_pixel{0.0f};   // where the click was aimed, and the minimap then
    Rect minimap{};
    u64 aimed_tick = 0;
    bool aim_again = false;          // the minimap moved under the click
    glm::vec2 aim{0.0f};             // a pixel over one of its soldiers
    std::vector<SimCommandEntry> queue_before;
};

// The attack orders of the player's divisions that entered the queue since `before` was taken.
std::vector<SimCommandDivisionAttack> NewPlayerAttacks(const FieldSimClient& battle, const std::vector<SimCommandEntry>& before) {
    const ecs::registry& reg = battle.GetServer().GetRegistry();
    std::vector<SimCommandDivisionAttack> attacks;
    for (const SimCommandEntry& e : battle.GetServer().GetCommandQueue()) {
        const auto* c = std::get_if<SimCommandDivisionAttack>(&e.command);
        if (c == nullptr || reg.get<Division>(c->id).GetTeam() != 0) continue;
        const bool old = std::any_of(before.begin(), before.end(), [&e](const SimCommandEntry& b) { return b.id == e.id; });
        if (!old) attacks.push_back(*c);
    }
    return attacks;
}

// A soldier of the division near its middle, where the field reports that division under the pointer
// and no window covers it, as a player aims; none when there is no such soldier.
std::optional<glm::vec2> AimAt(const FieldSimClient& battle, ecs::entity division) {
    const ecs::registry& reg = battle.GetServer().GetRegistry();
    const glm::vec2 window(static_cast<float>(ImGui::GetIO().DisplaySize.x), static_cast<float>(ImGui::GetIO().DisplaySize.y));
    for (const ecs::entity soldier : SoldiersFromCentre(reg, division)) {
        const component::position& p = reg.get<component::position>(soldier);
        const glm::vec2 pixel = FieldPixel(battle, {p.x, p.y});
        if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x >= window.x || pixel.y >= window.y || UnderGuiWindow(pixel)) continue;
        if (EnemyUnder(battle, pixel) == division) return pixel;
    }
    return std::nullopt;
}

// A running world may erase a card of the player's deck between the aim and the click, and the minimap,
// which sits right of the deck, then grows: the same pixel shows another place. While the player's army
// falls apart that happens in click after click (twice running in one run under load). So many tries,
// each aimed on the minimap as it is then; a try takes a few frames.
constexpr int MINIMAP_TRIES = 10;

bool SameRect(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// The click on the minimap at the centre of the round's enemy division: the view goes there. When the
// minimap moved before the check, the click is aimed again, up to `tries` times in all.
void ClickOnMinimap(InputScript& s, Player& player, Scenario& run, bool checked, std::shared_ptr<Round> round, int tries) {
    s.ClickGui(
        [&player, round]() -> std::optional<glm::vec2> {
            const FieldSimClient& battle = *player.Battle();
            round->clicked_centre = battle.GetServer().GetRegistry().get<Division>(round->target).GetCenterOfMass();
            const std::optional<glm::vec2> pixel = MinimapPixel(battle, round->clicked_centre);
            round->minimap_pixel = pixel.value_or(glm::vec2(-1.0f));
            round->minimap = battle.GetMinimapRect().value_or(Rect{});
            round->aimed_tick = battle.GetServer().GetTick();
            return pixel;
        },
        MINIMAP_TITLE, "the enemy division on the minimap");
    s.Do([&player, &run, checked, round, tries] {
        const FieldSimClient& battle = *player.Battle();
        const Rect now = battle.GetMinimapRect().value_or(Rect{});
        round->aim_again = !SameRect(now, round->minimap) && tries > 1;
        if (round->aim_again) {
            std::printf("E2E INFO: the minimap moved under the click (a card of the deck was erased); aimed again\n");
            return;
        }
        // One minimap pixel covers several world units; the click lands within a few of them. The
        // view goes where the division stood when the click was aimed: a running world may carry it
        // far meanwhile (a division in a fight loses soldiers from one side).
        const float tolerance = static_cast<float>(battle.GetServer().GetMap().GetSize().width) / (checked ? 80.0f : 40.0f);
        if (!run.Check(glm::distance(battle.GetCamera().GetCenter(), round->clicked_centre) < tolerance,
                       "the minimap click centres the view on the enemy division")) {
            const glm::vec2 pointer = player.Input().Pointer();
            std::printf("E2E INFO: aimed at (%.0f, %.0f) in tick %llu on a minimap at (%.0f, %.0f) of side %.0f; now tick %llu, pointer "
                        "(%.0f, %.0f) (the GUI's (%.0f, %.0f)), minimap at (%.0f, %.0f) of side %.0f; view centre (%.1f, %.1f), division was at "
                        "(%.1f, %.1f)\n",
                        static_cast<double>(round->minimap_pixel.x), static_cast<double>(round->minimap_pixel.y),
                        static_cast<unsigned long long>(round->aimed_tick), static_cast<double>(round->minimap.x0),
                        static_cast<double>(round->minimap.y0), static_cast<double>(round->minimap.Width()),
                        static_cast<unsigned long long>(battle.GetServer().GetTick()), static_cast<double>(pointer.x),
                        static_cast<double>(pointer.y), static_cast<double>(ImGui::GetIO().MousePos.x),
                        static_cast<double>(ImGui::GetIO().MousePos.y), static_cast<double>(now.x0), static_cast<double>(now.y0),
                        static_cast<double>(now.Width()), static_cast<double>(battle.GetCamera().GetCenter().x),
                        static_cast<double>(battle.GetCamera().GetCenter().y), static_cast<double>(round->clicked_centre.x),
                        static_cast<double>(round->clicked_centre.y));
        }
        const std::optional<glm::vec2> aim = AimAt(battle, round->target);
        round->skip = !aim.has_value();
        if (aim) round->aim = *aim;
        else std::printf("E2E INFO: no soldier of the enemy division can be pointed at; no orders this round\n");
    });
    s.When([round] { return round->aim_again; },
           [&player, &run, checked, round, tries](InputScript& again) { ClickOnMinimap(again, player, run, checked, round, tries - 1); });
}

}  // namespace

void AddAttackRound(InputScript& script, Player& player, Scenario& run, bool checked, glm::ivec2 after,
                    std::shared_ptr<AttackRounds> rounds) {
    auto round = std::make_shared<Round>();
    player.Resize(script, VIEWS_WIDTH, VIEWS_HEIGHT);
    if (checked) script.ClickLabel("Debug Menu", "Pause");
    script.Do([&player, round] {
        const FieldSimServer& server = player.Battle()->GetServer();
        const std::vector<ecs::entity> mine = LivingDivisions(server, 0);
        round->target = NearestEnemyDivision(server, MeanCentre(server.GetRegistry(), mine));
        round->skip = mine.empty() || round->target == ecs::null;
    });
    script.When([round] { return !round->skip; }, [&player, &run, checked, round, rounds](InputScript& s) {
        ClickOnMinimap(s, player, run, checked, round, MINIMAP_TRIES);
        s.When([round] { return !round->skip; }, [&player, &run, checked, round, rounds](InputScript& aim) {
            aim.MoveOnField([round]() -> std::optional<glm::vec2> { return round->aim; }, "a soldier of the enemy division");
            // The world stands still in a checked round: "Attack!" must show. A running world may take
            // the soldier away before the GUI looks.
            if (checked) {
                aim.Until([] { return TooltipText() == "Attack!"; }, InputScript::GUI_LATENCY + 2, "the \"Attack!\" tooltip over the enemy soldier");
            } else {
                aim.WaitFor([] { return TooltipText() == "Attack!"; }, InputScript::GUI_LATENCY + 2);
            }
            if (checked) aim.Do([&player, &run] { run.Screenshot(player.GetEngine(), "battle"); });
            aim.Do([&player, round] { round->queue_before = player.Battle()->GetServer().GetCommandQueue(); })
                .TapButton(SDL_BUTTON_RIGHT)
                .Wait(InputScript::GUI_LATENCY + 1)
                .Do([&player, &run, checked, round, rounds] {
                    const FieldSimClient& battle = *player.Battle();
                    const std::vector<SimCommandDivisionAttack> attacks = NewPlayerAttacks(battle, round->queue_before);
                    if (attacks.empty() && !checked) {
                        ++rounds->skipped;  // nobody under the pointer by the time it clicked
                        return;
                    }
                    // The click's orders: one per selected division, all on one enemy division. A running
                    // world may add orders of the divisions' own AI meanwhile; a paused one adds none.
                    ecs::entity target = ecs::null;
                    for (const SimCommandDivisionAttack& candidate : attacks) {
                        std::vector<ecs::entity> on_it;
                        for (const SimCommandDivisionAttack& a : attacks)
                            if (a.target == candidate.target) on_it.push_back(a.id);
                        std::vector<ecs::entity> expected = AttackingDivisions(battle.GetSelectedDivisions(), candidate.target);
                        std::sort(on_it.begin(), on_it.end());
                        std::sort(expected.begin(), expected.end());
                        if (!expected.empty() && std::includes(on_it.begin(), on_it.end(), expected.begin(), expected.end())) {
                            target = candidate.target;
                            break;
                        }
                    }
                    if (!run.Check(target != ecs::null, "the right click sends every selected division at one enemy division")) return;
                    if (checked) {
                        run.Check(target == round->target, "the division every selected division attacks is the one clicked");
                        run.Check(std::all_of(attacks.begin(), attacks.end(), [target](const auto& a) { return a.target == target; }),
                                  "no order goes to another division");
                    } else {
                        const std::vector<glm::vec2> soldiers = SoldierPositions(battle.GetServer().GetRegistry(), {target});
                        const glm::vec2 pointer = battle.GetCamera().ScreenToWorld(static_cast<i64>(round->aim.x), static_cast<i64>(round->aim.y));
                        run.Check(std::any_of(soldiers.begin(), soldiers.end(), [pointer](glm::vec2 p) { return glm::distance(p, pointer) < 3.0f; }),
                                  "the division attacked stands where the pointer clicked");
                    }
                    ++rounds->given;
                    rounds->attackers.clear();
                    rounds->exec_tick = 0;
                    for (const SimCommandEntry& e : battle.GetServer().GetCommandQueue())
                        if (const auto* a = std::get_if<SimCommandDivisionAttack>(&e.command); a && a->target == target) {
                            rounds->attackers.push_back(a->id);
                            rounds->exec_tick = std::max(rounds->exec_tick, e.exec_tick);
                        }
                });
        });
    });
    script.Do([round, rounds] {
        if (round->skip) ++rounds->skipped;
    });
    if (checked) script.ClickLabel("Debug Menu", "Unpause");
    player.Resize(script, after.x, after.y);
}
