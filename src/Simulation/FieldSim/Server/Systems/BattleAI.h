#pragma once
// STUB until the armies land: the battle-AI system's place in the tick. The real system updates every
// Army and steps the ArmyAI of those that have one.
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

class BattleAI {
public:
    void step(SimContext&) {}

    float m_step_ms = 0.0f;
};

} // namespace systems
