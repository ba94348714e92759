#pragma once
// Every component type of the battle, in one place. The battle world reserves all their storages when
// its registry is built, so that worker threads only ever read existing storages. A new component type
// of the battle is added here.
#include "ECS/Registry.h"
#include "Renderer/AnimatedSprite.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"

inline void ReserveSimulationStorages(ecs::registry& reg)
{
    reg.reserve_storage<component::position, component::physics, component::circle_collider,
                        component::circle_collider_static, component::Health, component::Movement, component::Team,
                        component::MeleeWeapon, component::RangedWeapon, component::MeleeAttackBuffer,
                        component::ProjectileBuffer, component::AgentAI, AnimatedSprite>();
    reg.reserve_storage<Division, DivisionSounds, DivisionBuilderID>();
    reg.reserve_storage<Army, ArmyAI>();
}
