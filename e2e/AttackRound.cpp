#include "AttackRound.h"

#include <imgui.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <variant>
#include <vector>

#include "BattleQueries.h"
#include "Engine/Engine.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Server/Components.h"

namespace {
// Frames the widened window gets to arrive and have the deck and minimap laid out for it.
constexpr int WIDEN_FRAMES = 3;
constexpr int WIDEN_FRAME_LIMIT = 60;

// The enemy division a right click at this pixel would attack, as the battle screen finds it; ecs::null
// when there is none.
ecs::entity EnemyUnder(const FieldSimClient& battle, glm::vec2 pixel) {
    const FieldSimServer& server = battle.GetServer();
    const ecs::registry& reg = server.GetRegistry();
    const glm::vec2 world = battle.GetCamera().ScreenToWorld(static_cast<i64>(pixel.x), static_cast<i64>(pixel.y));
    const std::vector<ecs::entity> under = server.GetDivisionsInRect(HoverSquare(world));
    return AttackTarget(OtherTeamDivisions(under, 0, [&reg](ecs::entity d) { return reg.get<Division>(d).GetTeam(); }));
}
}  // namespace

bool AttackRound::Step(Engine& engine, FieldSimClient& battle) {
    const FieldSimServer& server = battle.GetServer();
    const ecs::registry& reg = server.GetRegistry();
    const int frame = m_frames++;
    const auto next = [this](Phase phase) {
        m_phase = phase;
        m_frames = 0;
        return false;
    };
    switch (m_phase) {
        case Phase::WIDEN:
            if (frame == 0) {
                battle.SetPaused(true);
                SDL_SetWindowSize(engine.GetWindow(), WIDTH, HEIGHT);
            }
            if (frame < WIDEN_FRAMES || engine.GetWidth() != WIDTH || !battle.GetMinimapRect()) {
                if (frame < WIDEN_FRAME_LIMIT) return false;
                m_run.Check(false, "the widened window shows the minimap");
                return Finish(engine, battle);
            }
            return next(Phase::FIND);

        case Phase::FIND: {
            const std::vector<ecs::entity> mine = LivingDivisions(server, 0);
            m_target = NearestEnemyDivision(server, MeanCentre(reg, mine));
            if (mine.empty() || m_target == ecs::null) return Finish(engine, battle);
            const Rect canvas = *battle.GetMinimapRect();
            const ImVec2 pad = ImGui::GetStyle().WindowPadding;
            const MinimapTransform map = MakeMinimapTransform({canvas.x0 + pad.x, canvas.y0 + pad.y}, {pad.x, pad.y}, canvas.Width(),
                                                              static_cast<float>(server.GetMap().GetSize().width));
            const glm::vec2 at = glm::round(map.ToScreen(reg.get<Division>(m_target).GetCenterOfMass()));
            m_minimap = GuiClick(engine.GetWindow(), WindowItemId(MINIMAP_TITLE, "canvas"), {ImVec2(at.x, at.y)},
                                 "the enemy division on the minimap");
            return next(Phase::CENTRE);
        }

        case Phase::CENTRE:
            if (!m_minimap.Step()) {
                if (!m_minimap.Failed()) return false;
                m_run.Check(false, "found " + m_minimap.What());
                return Finish(engine, battle);
            }
            // Back over the field, above the deck: the GUI must not want the pointer for the right click.
            SDL_WarpMouseInWindow(engine.GetWindow(), WIDTH / 2, HEIGHT / 4);
            return next(Phase::AIM);

        case Phase::AIM: {
            if (frame < 2) return false;
            const glm::vec2 centre = reg.get<Division>(m_target).GetCenterOfMass();
            // One minimap pixel covers several world units; the click lands within a few of them.
            const float minimap_pixel = static_cast<float>(server.GetMap().GetSize().width) / 80.0f;
            m_run.Check(glm::distance(battle.GetCamera().GetCenter(), centre) < minimap_pixel,
                        "the minimap click centres the view on the enemy division");
            // Aimed as a player aims: at a soldier near the middle, where the field reports an enemy
            // division under the pointer (the "Attack!" tooltip). A soldier fallen in the last tick, or
            // one standing in another division's crowd, is passed over.
            m_attacked = ecs::null;
            for (const ecs::entity soldier : SoldiersFromCentre(reg, m_target)) {
                const component::position& p = reg.get<component::position>(soldier);
                m_click = PixelOf(battle, {p.x, p.y});
                m_attacked = EnemyUnder(battle, m_click);
                if (m_attacked != ecs::null) break;
            }
            if (m_attacked == ecs::null) {
                std::printf("E2E INFO: no soldier of the enemy division can be pointed at; no orders this round\n");
                return Finish(engine, battle);
            }
            m_run.Check(!ImGui::GetIO().WantCaptureMouse, "the pointer is over the field, not a window");
            battle.SetScriptedPointer(ScriptedPointer{m_click, false, true, false});
            return next(Phase::RELEASE);
        }

        case Phase::RELEASE:
            battle.SetScriptedPointer(ScriptedPointer{m_click, false, false, false});
            return next(Phase::VERIFY);

        case Phase::VERIFY: {
            // Every selected division must now have an attack on the enemy under the pointer queued; the
            // queue also holds the computer's orders and the player's own divisions' reactions.
            std::vector<ecs::entity> attackers;
            for (const SimCommandEntry& e : server.GetCommandQueue())
                if (const auto* c = std::get_if<SimCommandDivisionAttack>(&e.command); c != nullptr && c->target == m_attacked)
                    attackers.push_back(c->id);
            std::vector<ecs::entity> expected = AttackingDivisions(battle.GetSelectedDivisions(), m_attacked);
            std::sort(attackers.begin(), attackers.end());
            std::sort(expected.begin(), expected.end());
            const bool all = !expected.empty() && std::includes(attackers.begin(), attackers.end(), expected.begin(), expected.end());
            if (!m_run.Check(all, "the right click sends every selected division at the enemy division under it")) {
                std::printf("E2E INFO: click at (%.0f, %.0f): %zu selected, %zu attacks on the enemy there, GUI wants the pointer: %d\n",
                            static_cast<double>(m_click.x), static_cast<double>(m_click.y), battle.GetSelectedDivisions().size(),
                            attackers.size(), ImGui::GetIO().WantCaptureMouse ? 1 : 0);
            }
            ++m_given;
            return Finish(engine, battle);
        }
    }
    return false;
}

bool AttackRound::Finish(Engine& engine, FieldSimClient& battle) {
    battle.SetScriptedPointer(std::nullopt);
    battle.SetPaused(false);
    SDL_SetWindowSize(engine.GetWindow(), m_after.x, m_after.y);
    m_phase = Phase::WIDEN;
    m_frames = 0;
    m_target = ecs::null;
    m_attacked = ecs::null;
    return true;
}
