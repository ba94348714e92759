#pragma once
// `count` consecutive ids from `first`: a run of distinct textures or instances for the batching tests.
#include <vector>

#include "Engine/Types.h"

inline std::vector<u32> IdRange(u32 first, u32 count)
{
    std::vector<u32> out;
    for (u32 i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}
