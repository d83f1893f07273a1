/*
 * Checks RewardCoinFormula::Calculate against reference pairs of points and coins through a
 * parameterized suite. It also checks that zero or negative points give no coins, and that coins
 * never fall as points rise in steps of 1000 up to three million.
 */
#include "game/points/RewardCoinFormula.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

struct CoinCase {
    int32_t Points;
    int32_t Coins;
};

class RewardCoinFormulaTest : public ::testing::TestWithParam<CoinCase> {};

TEST_P(RewardCoinFormulaTest, GivesTheCoinsOfItsPoints) {
    // The points are streamed so a failing row names its input.
    EXPECT_EQ(RewardCoinFormula::Calculate(GetParam().Points), GetParam().Coins) << GetParam().Points;
}

// The small remainder, the first thousand with its bonus, the rounding of the remainder, the
// falling rate after the 200th thousand, its floor of 0.05 and the cap.
INSTANTIATE_TEST_SUITE_P(ReferenceValues, RewardCoinFormulaTest,
                         ::testing::Values(CoinCase{1, 0}, CoinCase{100, 1}, CoinCase{999, 10}, CoinCase{1000, 11},
                                           CoinCase{1500, 12}, CoinCase{2500, 15}, CoinCase{5000, 25},
                                           CoinCase{10'000, 65}, CoinCase{100'000, 5060},
                                           CoinCase{200'000, 20'110}, CoinCase{250'000, 29'866},
                                           CoinCase{1'000'000, 65'264}, CoinCase{50'000'000, 10'000'000},
                                           CoinCase{2'147'483'647, 10'000'000}));

TEST(RewardCoinFormulaEdges, NoPointsEarnNoCoins) {
    // The lowest int32 is written as -2'147'483'647 - 1 because 2147483648 does not fit in an int
    // literal.
    for (int32_t points : {0, -1, -1000, -2'147'483'647 - 1}) EXPECT_EQ(RewardCoinFormula::Calculate(points), 0);
}

TEST(RewardCoinFormulaEdges, MoreThousandsNeverEarnFewerCoins) {
    int32_t previous = 0;
    // Only whole thousands are compared, each against the one before, starting from 0 coins.
    for (int32_t points = 1000; points <= 3'000'000; points += 1000) {
        int32_t coins = RewardCoinFormula::Calculate(points);
        ASSERT_GE(coins, previous) << points;
        previous = coins;
    }
}

}  // namespace
}  // namespace vantorel
