/*
 * Checks that RandomSource replays the same draws after the same seed, keeps each draw inside its
 * inclusive bounds, and hands every draw to a ScriptedRandom while one exists. The scripted test
 * first records a seeded sequence so it can show that scripted draws leave the engine's position
 * untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScriptedRandom.h"
#include "framework/core/RandomSource.h"

namespace wembric::testing {
namespace {

// Draws take values in 1..1000 one after another, so two runs after the same seed can be compared
// as whole vectors.
std::vector<int32_t> Draws(int count) {
    std::vector<int32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(RandomSource::Next(1, 1000));
    return draws;
}

TEST(RandomSource, ASeedReplaysTheSameDrawsWithinTheirRange) {
    RandomSource::Seed(5);
    auto first = Draws(20);
    RandomSource::Seed(5);
    EXPECT_EQ(Draws(20), first);
    for (int32_t draw : first) {
        EXPECT_GE(draw, 1);
        EXPECT_LE(draw, 1000);
    }
    // A one-value range yields that value, and the reversed range (7, 3) on the next line also
    // yields its first bound, 7.
    EXPECT_EQ(RandomSource::Next(7, 7), 7);
    EXPECT_EQ(RandomSource::Next(7, 3), 7);
}

TEST(RandomSource, AnInstalledDrawFunctionAnswersEveryDrawUntilItIsRemoved) {
    RandomSource::Seed(5);
    auto seeded = Draws(3);
    // Reseeding here means that if the scripted draws below consumed the engine, the three draws
    // on the last line would differ from `seeded`.
    RandomSource::Seed(5);
    {
        // The scripted answers come back in order whatever range is asked, and each range is
        // recorded, so Asked lists the single-value {2, 2} as well.
        ScriptedRandom scripted({4, 9, 2, 1});
        EXPECT_EQ(RandomSource::Next(1, 6), 4);
        EXPECT_EQ(RandomSource::Next(0, 10), 9);
        EXPECT_EQ(RandomSource::Next(2, 2), 2) << "a single-value draw is asked for too";
        EXPECT_EQ(RandomSource::Next(-1, 1), 1);
        EXPECT_EQ(scripted.Asked(),
                  (std::vector<ScriptedRandom::Range>{{1, 6}, {0, 10}, {2, 2}, {-1, 1}}));
        EXPECT_EQ(scripted.Left(), 0u);
    }
    EXPECT_EQ(Draws(3), seeded) << "the engine is back where the seed left it";
}

}  // namespace
}  // namespace wembric::testing
