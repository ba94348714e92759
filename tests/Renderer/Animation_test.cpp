/*
 * Tests for the facing and naming helpers: DirectionFromVector mapping vectors to four directions
 * by angle, its handling of NaN and fully infinite input with a throttled log line, and the name
 * conversions for Animation and Direction. A LogCapture in each facing test collects log output so
 * the test can check what was or was not logged.
 */
#include "Renderer/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "Engine/Log.h"
#include "support/FloatSpecials.h"

namespace {

// One facing case: a vector and the direction expected for it; +Y faces DOWN and -Y faces UP, so y
// grows downwards.
struct FacingCase {
    const char* name;
    glm::vec2 v;
    Direction expected;
};

void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class Facing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(Facing, FollowsTheAngleSectors) {
    // Finite vectors, the zero vector and vectors with a single infinite component must log
    // nothing.
    LogCapture log;
    EXPECT_EQ(DirectionFromVector(GetParam().v), GetParam().expected);
    EXPECT_EQ(log.Text(), "");
}


INSTANTIATE_TEST_SUITE_P(
    Vectors, Facing,
    ::testing::Values(FacingCase{"PlusX", {1, 0}, Direction::RIGHT}, FacingCase{"PlusY", {0, 1}, Direction::DOWN},
                      FacingCase{"MinusX", {-1, 0}, Direction::LEFT}, FacingCase{"MinusY", {0, -1}, Direction::UP},
                      FacingCase{"SteepDown", {1, 2}, Direction::DOWN},
                      FacingCase{"JustBelowFullTurn", {1, -0.01f}, Direction::RIGHT},
                      // The fast arc tangent gives 0.7804 here, just short of the 45° boundary.
                      FacingCase{"DiagonalRoundsToRight", {1, 1}, Direction::RIGHT},
                      FacingCase{"LeftAndSlightlyDown", {-1, 0.5f}, Direction::LEFT},
                      FacingCase{"UpAndSlightlyRight", {0.5f, -1}, Direction::UP},
                      FacingCase{"ZeroVector", {0, 0}, Direction::RIGHT},
                      FacingCase{"InfinitelyFarDown", {1, INF}, Direction::DOWN},
                      FacingCase{"InfinitelyFarRight", {INF, 1}, Direction::RIGHT}),
    [](const auto& info) { return info.param.name; });

// A broken body asks for its facing every tick (a battle logged 133,050 such lines in 40 s): the line
// keeps its text but comes for the 1st, 2nd, 4th, ... such call only.
TEST(FacingNonFinite, FacesRightAndSaysSoWithoutFloodingTheLog) {
    constexpr int CALLS = 100000;
    // NaN in either component, or both components infinite, each take the fallback that returns
    // RIGHT and logs.
    for (glm::vec2 v : {glm::vec2(std::nanf(""), 0.0f), glm::vec2(std::nanf(""), 1.0f), glm::vec2(INF, INF)}) {
        LogCapture log;
        for (int i = 0; i < CALLS; ++i) ASSERT_EQ(DirectionFromVector(v), Direction::RIGHT) << v.x << "," << v.y;
        std::istringstream lines(log.Text());
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            // Each logged line must start with "angle " and carry the default-case text, so only
            // that fallback is counted.
            EXPECT_EQ(line.rfind("angle ", 0), 0u) << line;
            EXPECT_NE(line.find(" default dir case -1!"), std::string::npos) << line;
        }
        // Earlier calls in this process shift which calls are due, never how many per doubling.
        EXPECT_GE(count, 1) << v.x << "," << v.y;
        // From a fresh count, logging on calls 1, 2, 4, ... up to 65536 gives the 17 lines allowed
        // here for 100000 calls.
        EXPECT_LE(count, 17) << v.x << "," << v.y;
    }
}

TEST(AnimationNames, RoundTripAndRejectOthers) {
    // Each value from 0 up to the count must convert to its name and back unchanged.
    for (i32 i = 0; i < ANIMATION_COUNT; ++i) {
        const auto animation = static_cast<Animation>(i);
        EXPECT_EQ(AnimationFromName(AnimationName(animation)), animation);
    }
    for (i32 i = 0; i < DIRECTION_COUNT; ++i) {
        const auto direction = static_cast<Direction>(i);
        EXPECT_EQ(DirectionFromName(DirectionName(direction)), direction);
    }
    EXPECT_EQ(AnimationFromName("ATTACK"), Animation::ATTACK);
    EXPECT_EQ(DirectionFromName("DOWN"), Direction::DOWN);
    // Names match exactly: lower case, empty, a trailing space and unknown names throw from the
    // From functions and give a false result from the Find functions.
    for (const char* bad : {"idle", "", "IDLE ", "RUN"}) {
        EXPECT_THROW(AnimationFromName(bad), std::out_of_range) << bad;
        EXPECT_FALSE(FindAnimation(bad)) << bad;
    }
    for (const char* bad : {"right", "", "NORTH"}) {
        EXPECT_THROW(DirectionFromName(bad), std::out_of_range) << bad;
        EXPECT_FALSE(FindDirection(bad)) << bad;
    }
}

}  // namespace
