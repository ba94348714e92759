#pragma once
// STUB until the divisions land: the division sounds system's place in the tick and in the render
// pass. The real system moves each division's march and combat sounds to its centre, sets their
// volumes, and stops them when the division dies; its Draw shows the emitters.
#include "Simulation/FieldSim/Server/SimContext.h"

class Camera;
class CircleRenderer;

namespace systems {

class DivisionSounds {
public:
    void step(SimContext&) {}
    void Draw(const SimContext&, CircleRenderer&, const Camera&) {}

    float m_step_ms = 0.0f;
};

} // namespace systems
