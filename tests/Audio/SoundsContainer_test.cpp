/*
 * Tests a pool that hands out u32 ids for sounds it owns. Alloc reuses the most recently freed id
 * if there is one and otherwise takes the next fresh id. Free destroys that slot's sound and
 * remembers the id, and Clear destroys everything and forgets every freed id. CountedSound counts
 * its live instances, so each test can check that a slot's sound exists exactly while its id is
 * live. The death test checks that a bad id aborts with the text of the assertion that caught it.
 */
#include "Audio/SoundsContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Counts the live objects so that releasing a slot is seen to destroy (uninitialise) its sound.
struct CountedSound {
    // Live instance count, reset in SetUp; after every step it must equal the pool's Count().
    static inline int live = 0;
    int tag = 0;
    CountedSound() { ++live; }
    ~CountedSound() { --live; }
};

class SoundsContainerTest : public ::testing::Test {
protected:
    void SetUp() override { CountedSound::live = 0; }
    SoundsContainer<CountedSound> pool;
};

TEST_F(SoundsContainerTest, ReleasedIdsComeBackLastInFirstOut) {
    // Each step: an Alloc (positive) or a Free of that id (negative, id = -step - 1); the expected
    // id or count afterwards.
    struct Step {
        int op;
        u32 expected_id;
        u64 expected_count;
    };
    // Trace of the last row: Free(1) then Free(0) leave 0 on top of the released ids, so Alloc
    // returns 0, then 1, and only then the fresh id 3. A Free row's expected_id is never read.
    const std::vector<Step> steps = {
        {+1, 0, 1}, {+1, 1, 2}, {-1, 0, 1}, {+1, 0, 2},  // Alloc, Alloc, Free(0), Alloc gives 0 again
        {+1, 2, 3}, {-2, 0, 2}, {-1, 0, 1},              // Free(1), Free(0)
        {+1, 0, 2}, {+1, 1, 3}, {+1, 3, 4},              // 0 then 1, then a fresh id
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.op > 0) {
            EXPECT_EQ(pool.Alloc(), step.expected_id) << "step " << i;
        } else {
            // Maps op to id: -1 frees id 0, -2 frees id 1.
            pool.Free(static_cast<u32>(-step.op - 1));
        }
        EXPECT_EQ(pool.Count(), step.expected_count) << "step " << i;
        EXPECT_EQ(CountedSound::live, static_cast<int>(step.expected_count)) << "step " << i;
    }
}

TEST_F(SoundsContainerTest, GetReturnsTheSoundOfItsSlotAcrossReuse) {
    const u32 a = pool.Alloc();
    const u32 b = pool.Alloc();
    pool.Get(a)->tag = 10;
    pool.Get(b)->tag = 20;
    pool.Free(a);
    const u32 c = pool.Alloc();
    EXPECT_EQ(c, a);
    // The reused slot holds a newly constructed sound, so the tag 10 written through the old id
    // reads back as the default 0.
    EXPECT_EQ(pool.Get(c)->tag, 0) << "a reused slot holds a new sound";
    EXPECT_EQ(pool.Get(b)->tag, 20);
}

TEST_F(SoundsContainerTest, ClearDestroysEverySoundAndForgetsEveryId) {
    // Clear on an empty pool must also leave it usable, with ids starting from 0.
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.Alloc(), 0u);
    pool.Alloc();
    pool.Alloc();
    pool.Free(1);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(CountedSound::live, 0);
    // Id 1 was released before the clear, but Alloc returns 0 and then 1, in fresh order, not the
    // released one.
    EXPECT_EQ(pool.Alloc(), 0u) << "no released id survives a clear";
    EXPECT_EQ(pool.Alloc(), 1u);
}

TEST_F(SoundsContainerTest, ForEachVisitsLiveSoundsOnly) {
    for (int i = 0; i < 4; ++i) pool.Get(pool.Alloc())->tag = i;
    pool.Free(2);
    std::vector<int> seen;
    pool.ForEach([&](CountedSound& sound) { seen.push_back(sound.tag); });
    // Slot 2 was freed, so only tags 0, 1 and 3 are seen.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3}));
}

// Escapes every regex metacharacter so that the assertion text matches literally inside
// EXPECT_DEATH's pattern; "$&" in the replacement is the matched character, so "a.b" becomes
// "a\.b".
std::string Literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

using SoundsContainerDeathTest = SoundsContainerTest;

// The pool is left with id 0 live and id 1 released, so 5 is out of range and 1 is a released
// slot. The pattern matches the standard assert message form, "Assertion `condition' failed". The
// threadsafe style runs each death statement in a freshly started child process.
TEST_F(SoundsContainerDeathTest, BadIdsAbortWithTheBrokenCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(SoundsContainer<CountedSound>&)> misuse;
        const char* condition;
    };
    const std::vector<Case> cases = {
        {"get out of range", [](auto& p) { p.Get(5); },
         R"(static_cast<u32>(id) < m_sounds.size() && "out of range sound id")"},
        {"get released", [](auto& p) { p.Get(1); }, R"(sound != nullptr && "invalid sound id")"},
        {"free out of range", [](auto& p) { p.Free(5); }, R"(id < m_sounds.size() && "out of range sound id")"},
        {"free released", [](auto& p) { p.Free(1); }, R"((m_sounds[id] != nullptr) && "invalid sound id")"},
    };
    pool.Alloc();
    pool.Alloc();
    pool.Free(1);
    for (const Case& c : cases) {
        EXPECT_DEATH(c.misuse(pool), "SoundsContainer.*Assertion `" + Literal(c.condition) + "' failed") << c.name;
    }
}

}  // namespace
