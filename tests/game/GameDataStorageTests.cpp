/*
 * Tests GameDataStorage, the saved record, and its Skill types without any file I/O. The tests
 * check a new record's defaults, the upgrade price and aura bonus tables, and saturation at
 * INT_MAX for hand-edited values. They also check the achievement-point refund, the fixed order of
 * skills and statistics, and Repair, which pulls every stored value back into range. Each test
 * builds a record, sets fields directly and checks what the derived methods return.
 */
#include "game/storage/GameDataStorage.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace vantorel {
namespace {

using wembric::Version;

// Slots are numbered 1 to 10, every skill starts locked at level 1, and the version starts at
// 0.0.0.
TEST(GameDataStorageTest, ANewRecordHoldsTenEmptyNumberedSlotsAndNewSkills) {
    GameDataStorage data;
    for (int i = 0; i < GameDataStorage::SlotCount; ++i) {
        EXPECT_EQ(data.SkillSlots[i].Number, i + 1);
        EXPECT_EQ(data.SkillSlots[i].SkillName, Skill::Names::None);
    }
    for (const Skill* skill : data.Skills()) {
        EXPECT_EQ(skill->Level, 1);
        EXPECT_FALSE(skill->Unlocked);
        EXPECT_EQ(skill->AchievementPointsSpent, 0);
    }
    EXPECT_EQ(data.LastSavedGameVersion, Version(0, 0, 0));
}

TEST(GameDataStorageTest, UpgradePricesFollowTheirFormulas) {
    // The power prices match 25 × 1.85^level rounded down; for example, level 2 gives 25 × 3.4225
    // = 85.56, so 85. The object prices are 50000 + 10000 × (2^level − 1); for example, level 3
    // gives 50000 + 70000 = 120000.
    const int power[] = {25, 46, 85, 158, 292, 541, 1002, 1854, 3430, 6345};
    const int objects[] = {50000, 60000, 80000, 120000, 200000, 360000, 680000, 1320000, 2600000, 5160000};
    GameDataStorage data;
    for (int level = 0; level < 10; ++level) {
        data.PowerRecoveringLevel = level;
        data.MinObjectIncreaseLevel = level;
        EXPECT_EQ(data.PowerRecoveringPrice(), power[level]) << level;
        EXPECT_EQ(data.MinObjectIncreasePrice(), objects[level]) << level;
        // One more object stays on the field for each level.
        EXPECT_EQ(data.MinObjectsOnField(), 25 + level);
    }
}

// Values that would overflow stop at INT_MAX: the two INT_MAX point totals summed, and the refund
// that adds that sum to zero points.
TEST(GameDataStorageTest, HandEditedLevelsNeverOverflow) {
    GameDataStorage data;
    data.PowerRecoveringLevel = 1000;
    data.MinObjectIncreaseLevel = INT_MAX;
    data.TimeAuraLevel = INT_MAX;
    data.LeaderAuraPointsSpent = INT_MAX;
    data.TimeAuraPointsSpent = INT_MAX;
    EXPECT_EQ(data.PowerRecoveringPrice(), INT_MAX);
    EXPECT_EQ(data.MinObjectIncreasePrice(), INT_MAX);
    EXPECT_EQ(data.MinObjectsOnField(), INT_MAX);
    EXPECT_EQ(data.TimeAuraBonus(), INT_MAX);
    EXPECT_EQ(data.GetAchievementPointsSpent(), INT_MAX);
    data.ResetAchievementPoints();
    EXPECT_EQ(data.AchievementPoints, INT_MAX);
}

TEST(GameDataStorageTest, AuraBonuses) {
    GameDataStorage data;
    data.LeaderAuraLevel = 7;
    data.TimeAuraLevel = 4;
    // The leader bonus is 1 plus level/100, so 7 gives 1.07, and the time bonus is 5 per level, so
    // 4 gives 20.
    EXPECT_DOUBLE_EQ(data.LeaderAuraBonus(), 1.07);
    EXPECT_EQ(data.TimeAuraBonus(), 20);
    EXPECT_FLOAT_EQ(GameDataStorage::PowerRecoveringBonus(120), 0.125f);
}

TEST(GameDataStorageTest, RefundReturnsEverySpentPointAndKeepsSkillsBought) {
    GameDataStorage data;
    data.AchievementPoints = 4;
    data.LeaderAuraLevel = 3;
    data.LeaderAuraPointsSpent = 6;
    data.TimeAuraLevel = 2;
    data.TimeAuraPointsSpent = 3;
    data.ShadowStrike.Unlocked = true;
    data.ShadowStrike.Level = 3;
    data.ShadowStrike.AchievementPointsSpent = 6;
    // The total is 6 + 3 + 6.
    EXPECT_EQ(data.GetAchievementPointsSpent(), 15);

    data.ResetAchievementPoints();

    // The refund gives 4 + 15; the auras drop to 0, and the skill returns to level 1 but stays
    // unlocked.
    EXPECT_EQ(data.AchievementPoints, 19);
    EXPECT_EQ(data.LeaderAuraLevel, 0);
    EXPECT_EQ(data.TimeAuraLevel, 0);
    EXPECT_EQ(data.ShadowStrike.Level, 1);
    EXPECT_TRUE(data.ShadowStrike.Unlocked);
    EXPECT_EQ(data.GetAchievementPointsSpent(), 0);
}

TEST(GameDataStorageTest, UnlockedSkillsComeInTheirFixedOrder) {
    GameDataStorage data;
    EXPECT_FALSE(data.HasUnlockedSkills());
    EXPECT_TRUE(data.GetUnlockedSkills().empty());
    data.Magnetism.Unlocked = true;
    data.ShadowStrike.Unlocked = true;
    auto unlocked = data.GetUnlockedSkills();
    ASSERT_EQ(unlocked.size(), 2u);
    // ShadowStrike comes first even though Magnetism was unlocked before it.
    EXPECT_EQ(unlocked[0], &data.ShadowStrike);
    EXPECT_EQ(unlocked[1], &data.Magnetism);
    EXPECT_TRUE(data.HasUnlockedSkills());
}

TEST(GameDataStorageTest, StatRewardsTotalSumsEveryStatistic) {
    GameDataStorage data;
    data.Stats.TotalPoints.RewardLevel = 3;
    data.Stats.BallCeilHits.RewardLevel = 2;
    data.Stats.TotalTime.RewardLevel = 1;
    // The total is 3 + 2 + 1, and the statistics that are not set add nothing.
    EXPECT_EQ(data.GetStatRewardsTotal(), 6);
    auto items = data.Stats.ToArray();
    EXPECT_EQ(items.front(), &data.Stats.TotalPoints);
    EXPECT_EQ(items.back(), &data.Stats.TotalTime);
}

TEST(GameDataStorageTest, SlotChargesResetForANewSession) {
    GameDataStorage data;
    data.SkillSlots[4].Charging = true;
    data.SkillSlots[4].ChargeTime = 30;
    // Clears the per-session charge state of every slot.
    data.ResetSkillSlotCharges();
    EXPECT_FALSE(data.SkillSlots[4].Charging);
    EXPECT_EQ(data.SkillSlots[4].ChargeTime, 0);
}

TEST(GameDataStorageTest, RepairClampsLevelsAndClearsUnknownSlotKinds) {
    GameDataStorage data;
    data.ShadowStrike.Level = 9;
    data.Immateriality.Level = 0;
    data.BallLeap.Level = -5;
    // Kinds 7 and -1 lie outside the known skills and become None, a known kind is kept, and slot
    // number 0 is restored to its position plus one, here 4.
    data.SkillSlots[0].SkillName = static_cast<Skill::Names>(7);
    data.SkillSlots[1].SkillName = static_cast<Skill::Names>(-1);
    data.SkillSlots[2].SkillName = Skill::Names::BallLeap;
    data.SkillSlots[3].Number = 0;

    data.Repair();

    // Skill levels are clamped to 1 through each skill's own MaxLevel, so 9 becomes 5, and 0 and
    // -5 become 1.
    EXPECT_EQ(data.ShadowStrike.Level, 5);
    EXPECT_EQ(data.Immateriality.Level, 1);
    EXPECT_EQ(data.BallLeap.Level, 1);
    EXPECT_EQ(data.SkillSlots[0].SkillName, Skill::Names::None);
    EXPECT_EQ(data.SkillSlots[1].SkillName, Skill::Names::None);
    EXPECT_EQ(data.SkillSlots[2].SkillName, Skill::Names::BallLeap);
    EXPECT_EQ(data.SkillSlots[3].Number, 4);
}

// Every stored level is brought into its table: the two upgrades into 0..10, the auras into
// 0..MaxAuraLevel, reward levels to whole numbers in 0..MaxRewardLevel.
TEST(GameDataStorageTest, RepairClampsEveryStoredLevelIntoItsTable) {
    constexpr int32_t Low = std::numeric_limits<int32_t>::min();
    constexpr int32_t High = std::numeric_limits<int32_t>::max();
    struct LevelCase {
        int32_t Stored;
        int32_t Upgrade;
        int32_t Aura;
    };
    // A stored 11 shows the aura range reaching past the upgrades' top of 10; Low and High check
    // both ends for overflow.
    for (LevelCase c : {LevelCase{Low, 0, 0}, LevelCase{-60, 0, 0}, LevelCase{-1, 0, 0}, LevelCase{0, 0, 0},
                        LevelCase{7, 7, 7}, LevelCase{10, 10, 10}, LevelCase{11, 10, 11},
                        LevelCase{500000000, 10, GameDataStorage::MaxAuraLevel}, LevelCase{High, 10, GameDataStorage::MaxAuraLevel}}) {
        GameDataStorage data;
        data.PowerRecoveringLevel = c.Stored;
        data.MinObjectIncreaseLevel = c.Stored;
        data.LeaderAuraLevel = c.Stored;
        data.TimeAuraLevel = c.Stored;
        data.Repair();
        EXPECT_EQ(data.PowerRecoveringLevel, c.Upgrade) << c.Stored;
        EXPECT_EQ(data.MinObjectIncreaseLevel, c.Upgrade) << c.Stored;
        EXPECT_EQ(data.LeaderAuraLevel, c.Aura) << c.Stored;
        EXPECT_EQ(data.TimeAuraLevel, c.Aura) << c.Stored;
    }
    struct RewardCase {
        double Stored;
        double Repaired;
    };
    // Fractions are rounded down, as 2.5 gives 2; negatives become 0, and huge values become
    // MaxRewardLevel.
    for (RewardCase c : {RewardCase{-1e9, 0}, RewardCase{-0.5, 0}, RewardCase{2.5, 2}, RewardCase{3, 3},
                         RewardCase{1e300, GameDataStorage::MaxRewardLevel},
                         RewardCase{-std::numeric_limits<double>::max(), 0}}) {
        GameDataStorage data;
        for (StatItem* item : data.Stats.ToArray()) item->RewardLevel = c.Stored;
        data.Repair();
        for (StatItem* item : data.Stats.ToArray()) EXPECT_EQ(item->RewardLevel, c.Repaired) << c.Stored;
    }
}

// Negative levels made the upgrades cost a coin or two and the clock run backwards.
TEST(GameDataStorageTest, RepairedLevelsGiveTheTablePricesAndASessionClockThatFitsAnInt) {
    GameDataStorage data;
    data.PowerRecoveringLevel = -3;
    data.MinObjectIncreaseLevel = -40;
    data.TimeAuraLevel = 500000000;
    data.Repair();
    EXPECT_EQ(data.PowerRecoveringPrice(), 25);
    EXPECT_EQ(data.MinObjectIncreasePrice(), 50000);
    EXPECT_EQ(data.MinObjectsOnField(), 25);
    // The bonus is 5 per level at the clamped top, which fits in an int.
    EXPECT_EQ(data.TimeAuraBonus(), 5 * GameDataStorage::MaxAuraLevel);
}

TEST(SkillTest, TablesAndDerivedValues) {
    SkillShadowStrike strike;
    EXPECT_EQ(strike.MaxLevel(), 5);
    strike.Level = 4;
    // Price, CoolDown and Range are read from tables indexed by the current level.
    EXPECT_EQ(strike.Price(), 12);
    EXPECT_EQ(strike.CoolDown(), 30);
    EXPECT_EQ(strike.Range(), 30);
    strike.Level = 5;
    // At the top level there is no next level to buy, so the price lookup throws.
    EXPECT_THROW(strike.Price(), std::out_of_range);
    SkillObjectSpawner spawner;
    EXPECT_EQ(spawner.Kind(), Skill::Names::ObjectSpawner);
    EXPECT_EQ(spawner.ObjectsQuantity(), 5);
    EXPECT_EQ(SkillImmateriality().MaxLevel(), 3);
}

}  // namespace
}  // namespace vantorel
