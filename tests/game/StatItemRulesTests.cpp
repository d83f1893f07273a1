/*
 * Tests the reward ladder of each statistic. The requirement at reward level n is k × b^n. A
 * reward is available once Value reaches the requirement at the current RewardLevel, and the texts
 * round the missing amount up. A claim moves RewardLevel up one rung, pays achievement points,
 * plays a menu sound and speaks the next state. Each test changes the items in stats_ directly,
 * and stats_ refers into the world's own storage.
 */
#include "game/stats/StatItemRules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/common/Globals.h"
#include "game/storage/GameDataStorage.h"
#include "tests/game/RulesTestWorld.h"

namespace vantorel {
namespace {

// Fixture that gives each test a fresh RulesTestWorld and a log of the menu sounds played.
class StatItemRulesTest : public ::testing::Test {
protected:
    testing::RulesTestWorld world_;
    std::vector<std::string> played_;
    // This reference is declared after world_, so it binds to storage that has already been
    // constructed.
    StatisticsStorage& stats_ = world_.Data().Stats;

    // Plain plays go into played_ as sound paths, which lets the tests compare whole play
    // sequences.
    void SetUp() override { wembric::testing::RecordPlainPlays(*Globals::MenuSounds(), played_); }
};

// The highest reward level the load keeps is a rung of every ladder: its requirement is a number.
TEST_F(StatItemRulesTest, EveryLadderHasARequirementAtTheHighestKeptRewardLevel) {
    for (const StatItem* item : stats_.ToArray()) {
        EXPECT_TRUE(std::isfinite(StatItemRules::GetRewardRequirement(*item, GameDataStorage::MaxRewardLevel)));
    }
    // No error is raised for a level this far up: the product overflows, since 250 × 2.65^723 is
    // above the largest double, so the requirement is infinite.
    EXPECT_TRUE(std::isinf(StatItemRules::GetRewardRequirement(stats_.StepsMade, 723)));
}

TEST_F(StatItemRulesTest, EachStatisticHasItsOwnLadder) {
    struct Case {
        const StatItem* item;
        double k;
        double b;
    };
    // Each row gives a statistic's base k (its level-0 requirement) and its growth factor b.
    const Case cases[] = {
        {&stats_.BallCeilHits, 5, 2.15},        {&stats_.BallFloorHits, 100, 2.28},
        {&stats_.BallsCaught, 25, 2.55},        {&stats_.BatHits, 50, 2.45},
        {&stats_.DestroyedObjects, 75, 2.34},   {&stats_.MaximumPoints, 1500, 1.5},
        {&stats_.ObjectHits, 150, 2.27},        {&stats_.PerfectHitsStreak, 3, 1.5},
        {&stats_.StepsMade, 250, 2.65},         {&stats_.TotalSkillsUsed, 10, 2.1},
        {&stats_.TotalGamingTime, 300000, 2.25}, {&stats_.TotalTime, 600000, 2.32},
        {&stats_.TotalPoints, 2500, 2.42},
    };
    for (const Case& c : cases) {
        for (double level : {0.0, 1.0, 2.0, 7.0}) {
            // Exact equality holds only while the rule computes the same k * pow(b, level)
            // expression; an algebraically equal reordering can differ in the last bit.
            EXPECT_EQ(StatItemRules::GetRewardRequirement(*c.item, level), c.k * std::pow(c.b, level)) << c.k;
        }
        // A fresh item sits at RewardLevel 0, so its current requirement is the bare k.
        EXPECT_EQ(StatItemRules::RewardRequirement(*c.item), c.k);
        // A fresh item's Value is below its k, so no reward is ready yet.
        EXPECT_FALSE(StatItemRules::RewardIsAvailable(*c.item));
    }
    StatItem unknown;
    // A StatItem that is not one of the storage's statistics has no ladder, and the lookup throws.
    EXPECT_THROW(StatItemRules::LadderOf(unknown), std::invalid_argument);
}

TEST_F(StatItemRulesTest, RequirementsKeepDoubleArithmetic) {
    // 100 x 2.28 is 227.99999999999997 in doubles: 228 floor bounces reach it, 227 miss it by 1.
    StatItem& floor = stats_.BallFloorHits;
    floor.RewardLevel = 1;
    EXPECT_EQ(StatItemRules::RewardRequirement(floor), 227.99999999999997);
    floor.Value = 227;
    // 227.99999999999997 − 227 is just under 1, and its ceiling gives 1.
    EXPECT_EQ(StatItemRules::GetRewardText(floor), "need 1 more at 1");
    floor.Value = 228;
    EXPECT_TRUE(StatItemRules::RewardIsAvailable(floor));

    // 25 x 2.55 is 63.74999999999999: 10 caught balls need 54 more.
    StatItem& caught = stats_.BallsCaught;
    caught.Value = 25;
    // A Value of 25 against a requirement of exactly 25 counts as reached, so the comparison
    // includes equality.
    EXPECT_TRUE(StatItemRules::RewardIsAvailable(caught));
    caught.RewardLevel = 1;
    caught.Value = 10;
    EXPECT_EQ(StatItemRules::GetRewardText(caught), "need 54 more at 1");

    // The longest perfect-hit run needs 6.75 at level 2.
    StatItem& streak = stats_.PerfectHitsStreak;
    streak.RewardLevel = 2;
    streak.Value = 6;
    // At level 2 the requirement is 3 × 1.5² = 6.75, so a run of 6 falls short and a run of 7
    // reaches it.
    EXPECT_FALSE(StatItemRules::RewardIsAvailable(streak));
    streak.Value = 7;
    EXPECT_TRUE(StatItemRules::RewardIsAvailable(streak));
}

TEST_F(StatItemRulesTest, AClaimMovesOneRungAndTellsTheNext) {
    StatItem& ceiling = stats_.BallCeilHits;
    ceiling.Value = 3;
    // 5 − 3 = 2 hits are missing at level 0.
    EXPECT_EQ(StatItemRules::GetRewardText(ceiling), "need 2 more at 0");
    EXPECT_EQ(StatItemRules::ToString(ceiling), "BallCeilHits 3; need 2 more at 0");

    ceiling.Value = 5;
    EXPECT_EQ(StatItemRules::ToString(ceiling), "BallCeilHits 5; reward 0 ready");
    EXPECT_TRUE(StatItemRules::ClaimReward(ceiling));
    EXPECT_EQ(world_.Data().AchievementPoints, 1);
    EXPECT_EQ(ceiling.RewardLevel, 1);
    // A successful claim plays only the reward sound.
    EXPECT_EQ(played_, std::vector<std::string>{"Menu/StatReward.ogg"});
    // The requirement is now 10.75: ceil(10.75 - 5) = 6.
    EXPECT_EQ(world_.Speech.LastText(), "need 6 more at 1");
}

// The points a claim pays are level / 3 + 1, where level is the RewardLevel before the claim.
// Levels 0–2 pay 1, levels 3–5 pay 2, and so on.
TEST_F(StatItemRulesTest, ClaimsPayMoreEveryThreeRewards) {
    StatItem& points = stats_.TotalPoints;
    // 1e12 is far above all ten requirements (2500 × 2.42^10 is about 1.7e7), so no claim is
    // refused.
    points.Value = 1e12;
    const int expected[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4};
    for (int claim = 0; claim < 10; ++claim) {
        int before = world_.Data().AchievementPoints;
        ASSERT_TRUE(StatItemRules::ClaimReward(points));
        EXPECT_EQ(world_.Data().AchievementPoints - before, expected[claim]) << "claim " << claim + 1;
        EXPECT_EQ(points.RewardLevel, claim + 1);
    }
    // Far past the next requirement, each claim still takes one reward and says another waits.
    EXPECT_EQ(world_.Speech.LastText(), "reward 10 ready");
    // 715827883 is INT_MAX / 3 + 1 (715827882 + 1), so a huge level pays as the int limit would.
    EXPECT_EQ(StatItemRules::RewardPoints(1e300), 715827883);
}

TEST_F(StatItemRulesTest, ARefusedClaimChangesNothing) {
    StatItem& bats = stats_.BatHits;
    // One below BatHits' base of 50, so the claim at level 0 is refused.
    bats.Value = 49;
    world_.Data().AchievementPoints = 7;
    EXPECT_FALSE(StatItemRules::ClaimReward(bats));
    EXPECT_EQ(world_.Data().AchievementPoints, 7);
    EXPECT_EQ(bats.RewardLevel, 0);
    // A refusal plays the error sound and speaks one text, and points and level stay as they were.
    EXPECT_EQ(played_, std::vector<std::string>{"Menu/Error.ogg"});
    EXPECT_EQ(world_.Speech.Texts(), std::vector<std::string>{"no reward"});
}

TEST_F(StatItemRulesTest, LargeValuesFollowTheChosenNotation) {
    wembric::NumberNotation::AddDefaultNotations();
    wembric::NumberNotation::SetNotation(2);
    StatItem& steps = stats_.StepsMade;
    steps.Value = 1234567;
    std::string value = wembric::NumberNotation::Format(1234567, 0);
    // If the chosen notation left the digits plain, the test could not tell whether ToString
    // formats the value at all.
    ASSERT_NE(value, "1234567");
    EXPECT_EQ(StatItemRules::ToString(steps), "StepsMade " + value + "; reward 0 ready");
    steps.RewardLevel = 9;
    // 250 x 2.65^9 = 1593052.86...: ceil of what is missing, in the notation too.
    std::string missing = wembric::NumberNotation::Format(std::ceil(250 * std::pow(2.65, 9) - 1234567), 0);
    EXPECT_EQ(StatItemRules::GetRewardText(steps), "need " + missing + " more at 9");
}

}  // namespace
}  // namespace vantorel
