/*
 * Checks that DivisionTypeFromName maps only the exact upper-case names to their types; lower
 * case, a leading or trailing space, the empty string and unknown words all give UNKNOWN.
 */
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(DivisionTypeFromName, ExactNamesOnly)
{
    const std::vector<std::pair<std::string, i32>> cases = {
        {"INFANTRY", DivisionType::INFANTRY}, {"ARCHERS", DivisionType::ARCHERS},  {"CAVALRY", DivisionType::CAVALRY},
        {"archers", DivisionType::UNKNOWN},   {" ARCHERS", DivisionType::UNKNOWN}, {"ARCHERS ", DivisionType::UNKNOWN},
        {"", DivisionType::UNKNOWN},          {"DRAGONS", DivisionType::UNKNOWN},
    };
    // The name is quoted in the failure message so the blank and space-padded cases can be told
    // apart in the output.
    for (const auto& [name, type] : cases) EXPECT_EQ(DivisionTypeFromName(name), type) << '"' << name << '"';
}

} // namespace
