#pragma once
// The colour of a team (an army index) on the battle screen: formation outlines of the markers and the
// minimap's fronts. The first eight teams have fixed colours; later ones a hash of the team, opaque.
#include "Engine/Types.h"

// Packed 0xAABBGGRR. Teams are never negative; a negative one is hashed like a large team.
u32 TeamColour(int team);
