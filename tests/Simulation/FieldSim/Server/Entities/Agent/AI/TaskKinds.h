/*
 * Turns a task pointer into the name of its class so that test tables can compare hand-overs as
 * strings.
 */
#pragma once
// Names a task by its most derived class, for tables of expected hand-overs.
#include <string>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"

// Order matters because a cast to a base class also succeeds for its subclasses. IdleShieldWall
// and IdleRanged are tested before Idle, the two move kinds before Move, and ShieldWallCombat
// before MeleeCombat. A null pointer yields "none" and any other class "unknown".
inline std::string TaskKind(const AITask::TaskInterface* t)
{
    if (!t) return "none";
    if (dynamic_cast<const AITask::IdleShieldWall*>(t)) return "IdleShieldWall";
    if (dynamic_cast<const AITask::IdleRanged*>(t)) return "IdleRanged";
    if (dynamic_cast<const AITask::Idle*>(t)) return "Idle";
    if (dynamic_cast<const AITask::AttackMove*>(t)) return "AttackMove";
    if (dynamic_cast<const AITask::ShieldWallMove*>(t)) return "ShieldWallMove";
    if (dynamic_cast<const AITask::Move*>(t)) return "Move";
    if (dynamic_cast<const AITask::ShieldWallCombat*>(t)) return "ShieldWallCombat";
    if (dynamic_cast<const AITask::MeleeCombat*>(t)) return "MeleeCombat";
    if (dynamic_cast<const AITask::RangedCombat*>(t)) return "RangedCombat";
    return "unknown";
}
