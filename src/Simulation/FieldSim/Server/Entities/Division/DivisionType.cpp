/*
 * Maps a division document's type name to its DivisionType value, with UNKNOWN for any other text.
 */
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

i32 DivisionTypeFromName(const std::string& name)
{
    if (name == "INFANTRY") return DivisionType::INFANTRY;
    if (name == "ARCHERS") return DivisionType::ARCHERS;
    if (name == "CAVALRY") return DivisionType::CAVALRY;
    return DivisionType::UNKNOWN;
}
