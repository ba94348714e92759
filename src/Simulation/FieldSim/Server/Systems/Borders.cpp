/*
 * Implements the border step, its timing line for the GUI, and a debug layer that marks agents
 * whose body crosses a cell edge. The step corrects each agent's position and velocity in place.
 */
#include "Simulation/FieldSim/Server/Systems/Borders.h"

#include <imgui.h>

#include "ECS/Parallel.h"
#include "Engine/MathKit.h"
#include "Engine/ScopedTimer.h"
#include "Renderer/QuadRenderer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/NavGrid.h"

namespace systems {

void Borders::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    const NavGrid& grid = ctx.nav_grid;
    const float width = static_cast<float>(grid.GetWidth());
    const float height = static_cast<float>(grid.GetHeight());
    const auto agents = ctx.reg.view<component::position, const component::Health, component::physics>();
    ecs::parallel_each(agents, [&grid, width, height](component::position& pos, const component::Health& health,
                                                      component::physics& body) {
        glm::vec2& v = body.velocity;
        // The test compares squared speeds: a speed of 0.01 squares to exactly 0.0001, which is
        // not below the limit, so that agent is still pushed and clamped.
        if (health.IsDead() && v.x * v.x + v.y * v.y < RESTING_SPEED_SQ) return;
        glm::vec2 p(pos.x, pos.y);
        // The grid works on the local copy p. That copy is stored back only after the clamps, so
        // the stored position always ends inside the field.
        grid.PushOutCircle(p, v);
        if (p.x < 0.0f) {
            p.x = 0.0f;
            v.x *= DAMPING;
        }
        if (p.y < 0.0f) {
            p.y = 0.0f;
            v.y *= DAMPING;
        }
        // With width 100, p.x = 100.3 becomes 100 and v.x = 2 becomes 1.4.
        if (p.x > width) {
            p.x = width;
            v.x *= DAMPING;
        }
        if (p.y > height) {
            p.y = height;
            v.y *= DAMPING;
        }
        pos.x = p.x;
        pos.y = p.y;
    });
}

void Borders::DrawImGui() { ImGui::Text("Borders step: %fms", m_step_ms); }

void Borders::DrawDebug(const ecs::registry& reg, QuadRenderer& quads)
{
    ScopedTimer timer(&m_draw_ms);
    for (ecs::entity e : reg.view<component::position, component::physics>()) {
        const auto& pos = reg.get<component::position>(e);
        const glm::vec2 p(pos.x, pos.y);
        // Truncation toward zero equals the floor only for non-negative positions. For example,
        // (3.8, 7.1) gets the cell whose corner is (3, 7).
        const glm::vec2 cell(static_cast<float>(static_cast<i64>(pos.x)), static_cast<float>(static_cast<i64>(pos.y)));
        // An agent at x = 3.1 reaches to 2.85 with radius 0.25. That is past the edge at 3, so it
        // gets a mark.
        if (!CircleInsideRect(p, NavGrid::AGENT_RADIUS, cell, 1.0f, 1.0f))
            quads.AddQuad(glm::vec3(pos.x, pos.y, 1000.0f), 0.1f, 0.1f, 0.0f, STRADDLE_COLOUR);
    }
}

} // namespace systems
