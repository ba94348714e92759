#pragma once
// STUB until the divisions land: the division system's place in the tick. It keeps the fields the
// battle world reads and steps nothing. The real system refreshes the statistics of a round-robin
// slice of divisions in parallel and steps their division AI (step), or refreshes statistics only
// during deployment (step_serial).
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

class Divisions {
public:
    void step(SimContext&) {}
    void step_serial(SimContext&) {}

    float m_step_ms = 0.0f;
    u64 m_divisions_per_tick = 1;
    u64 m_last_division = 0;
};

} // namespace systems
