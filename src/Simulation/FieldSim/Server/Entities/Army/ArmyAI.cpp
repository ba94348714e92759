#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

bool ArmyAI::IsPlanDue(u64 tick) const
{
    return m_last_plan_tick == 0 || tick - m_last_plan_tick > PLAN_INTERVAL;
}

bool ArmyAI::TakeAttackTry(ecs::entity division, u64 tick)
{
    const auto it = m_last_attack_order.find(division);
    if (it != m_last_attack_order.end() && tick - it->second < ATTACK_INTERVAL) return false;
    m_last_attack_order[division] = tick;
    return true;
}
