#pragma once
// The coarse state of a division as the army AI and the battle screen see it. IDLE and MOVING
// divisions are free for new attack orders (and drawn white); the others are busy with an enemy.
#include "Engine/Types.h"

enum class DivisionStatus : u8 {
    IDLE = 0,
    MOVING = 1,
    ENGAGING = 2,
    IN_COMBAT = 3,
};

// IDLE or MOVING: free for the army's orders.
inline bool IsFree(DivisionStatus status)
{
    return status == DivisionStatus::IDLE || status == DivisionStatus::MOVING;
}
