/*
 * Implements the order rules: the arrow length limits summed over formations, the pointer's hover
 * square, and how the attack target and its attackers are chosen.
 */
#include "Simulation/FieldSim/Client/OrderRules.h"

ArrowLimits ArrowLimitsFor(std::span<const Formation> formations) {
    ArrowLimits limits;
    float max_width = 0.0f;
    float min_width = 0.0f;
    for (const Formation& f : formations) {
        max_width += f.GetMaxWidth();
        min_width += 2.0f * f.GetSeparation();
    }
    // For example, two formations with maximum widths 20 and 30 and separation 1 each give a
    // maximum length of 50.001 and a minimum length of 4.001.
    limits.max_length = max_width + ARROW_LENGTH_SLACK;
    limits.min_length = min_width + ARROW_LENGTH_SLACK;
    limits.threshold = ARROW_ORDER_THRESHOLD;
    return limits;
}

Rect HoverSquare(glm::vec2 p) { return {p.x - HOVER_HALF_SIDE, p.y - HOVER_HALF_SIDE, p.x + HOVER_HALF_SIDE, p.y + HOVER_HALF_SIDE}; }

ecs::entity AttackTarget(std::span<const ecs::entity> hovered_enemies) {
    // The last hovered enemy found is the target.
    return hovered_enemies.empty() ? ecs::null : hovered_enemies.back();
}

std::vector<ecs::entity> AttackingDivisions(std::span<const ecs::entity> selection, ecs::entity target) {
    std::vector<ecs::entity> out;
    for (const ecs::entity e : selection)
        if (e != target) out.push_back(e);
    return out;
}
