/*
 * Times the battle-AI step and runs the shared army update on the concrete Army and ArmyAI
 * components.
 */
#include "Simulation/FieldSim/Server/Systems/BattleAI.h"

#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

namespace systems {

void BattleAI::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    UpdateArmies<Army, ArmyAI>(ctx);
}

} // namespace systems
