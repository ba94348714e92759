#pragma once
// The kind of a division, as a division document names it. Only the choice of state machine (archers
// shoot, everything else fights hand to hand) and the battle screen's markers look at it; cavalry
// fights like infantry.
#include <string>

#include "Engine/Types.h"

struct DivisionType {
    enum : i32 {
        INFANTRY = 0,
        ARCHERS = 1,
        CAVALRY = 2,
        UNKNOWN = 3,
    };
};

// "INFANTRY", "ARCHERS" or "CAVALRY", compared exactly (no case folding, no trimming); any other text
// is UNKNOWN.
i32 DivisionTypeFromName(const std::string& name);
