#pragma once
// Keeps the agents on the field: once per tick the occupancy grid pushes each agent out of blocked
// cells, then its position is clamped into [0, width] x [0, height] of the grid, the velocity
// component that ran into a border damped by 0.7. One parallel loop, each body writing only its own
// agent. Dead agents are handled only while they still slide.
#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/SimContext.h"

class QuadRenderer;

namespace systems {

class Borders {
public:
    static constexpr float DAMPING = 0.7f;             // on a velocity component whose coordinate was clamped
    static constexpr float RESTING_SPEED_SQ = 0.0001f;  // a dead agent slower than this is left alone
    static constexpr u32 STRADDLE_COLOUR = 0xFF0080FFu;

    void step(SimContext& ctx);

    // "Borders step: %fms" into the current GUI window.
    void DrawImGui();
    // An orange mark on every agent whose body (radius 0.25) straddles a cell edge of the grid.
    void DrawDebug(const ecs::registry& reg, QuadRenderer& quads);

    float m_step_ms = 0.0f;
    float m_draw_ms = 0.0f;
};

} // namespace systems
