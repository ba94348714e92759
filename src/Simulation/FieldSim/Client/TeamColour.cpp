#include "Simulation/FieldSim/Client/TeamColour.h"

#include <array>

#include "Engine/MathKit.h"

namespace {

constexpr std::array<u32, 8> TEAM_COLOURS{
    0xff00ff00u,  // green: the player
    0xff0000ffu,  // red
    0xffff0000u,  // blue
    0xffffff00u,  // cyan
    0xff00ffffu,  // yellow
    0xffff00ffu,  // magenta
    0xffffffffu,  // white
    0xff007fffu,  // orange
};

}  // namespace

u32 TeamColour(int team) {
    if (team >= 0 && team < static_cast<int>(TEAM_COLOURS.size())) return TEAM_COLOURS[static_cast<std::size_t>(team)];
    return Hash32(static_cast<u32>(team)) | 0xff000000u;
}
