#pragma once
// The fixture of the tests that fight headless battles of the shipped module: a HeadlessBattle with
// "Modules/Vanilla" loaded as the game loads it (run from the source tree).
#include <gtest/gtest.h>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"

namespace shipped {

class ShippedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture quiet;
        const auto error = battle.LoadModule();
        ASSERT_EQ(error, std::nullopt) << *error;
    }
    HeadlessBattle battle;
};

} // namespace shipped
