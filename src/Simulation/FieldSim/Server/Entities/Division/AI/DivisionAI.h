#pragma once
// A division's state machine: one of the two kinds, chosen when the division record is loaded
// (archers get the ranged machine, every other kind the infantry one) and copied into every division
// built from it. The four operations forward to whichever kind is held.
//
//     DivisionAI ai;                              // infantry, in its initial state
//     DivisionAI archers = DivisionArcherAI(60);  // ranged, range 60
//     if (auto* ranged = std::get_if<DivisionArcherAI>(&archers)) ...
#include <variant>

#include "ECS/Entity.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionInfantryAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionStatus.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

struct SimContext;

class DivisionAI : public std::variant<DivisionInfantryAI, DivisionArcherAI> {
public:
    using Base = std::variant<DivisionInfantryAI, DivisionArcherAI>;
    using Base::Base;
    using Base::operator=;

    DivisionStatus GetStatus() const;
    // An order of this division has been executed (called by Division::OnCommand).
    void OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd);
    // One step of the machine (called by the division system for the divisions of its slice).
    void Step(SimContext& ctx, ecs::entity self);
    void DrawImGui() const;

    Base& AsVariant() { return *this; }
    const Base& AsVariant() const { return *this; }
};
