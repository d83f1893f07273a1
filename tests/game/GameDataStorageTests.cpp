#include "game/storage/GameDataStorage.h"

#include <gtest/gtest.h>

#include <climits>

namespace vantorel {
namespace {

using wembric::Version;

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
    const int power[] = {25, 46, 85, 158, 292, 541, 1002, 1854, 3430, 6345};
    const int objects[] = {50000, 60000, 80000, 120000, 200000, 360000, 680000, 1320000, 2600000, 5160000};
    GameDataStorage data;
    for (int level = 0; level < 10; ++level) {
        data.PowerRecoveringLevel = level;
        data.MinObjectIncreaseLevel = level;
        EXPECT_EQ(data.PowerRecoveringPrice(), power[level]) << level;
        EXPECT_EQ(data.MinObjectIncreasePrice(), objects[level]) << level;
        EXPECT_EQ(data.MinObjectsOnField(), 25 + level);
    }
}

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
    EXPECT_EQ(data.GetAchievementPointsSpent(), 15);

    data.ResetAchievementPoints();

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
    EXPECT_EQ(unlocked[0], &data.ShadowStrike);
    EXPECT_EQ(unlocked[1], &data.Magnetism);
    EXPECT_TRUE(data.HasUnlockedSkills());
}

TEST(GameDataStorageTest, StatRewardsTotalSumsEveryStatistic) {
    GameDataStorage data;
    data.Stats.TotalPoints.RewardLevel = 3;
    data.Stats.BallCeilHits.RewardLevel = 2;
    data.Stats.TotalTime.RewardLevel = 1;
    EXPECT_EQ(data.GetStatRewardsTotal(), 6);
    auto items = data.Stats.ToArray();
    EXPECT_EQ(items.front(), &data.Stats.TotalPoints);
    EXPECT_EQ(items.back(), &data.Stats.TotalTime);
}

TEST(GameDataStorageTest, SlotChargesResetForANewSession) {
    GameDataStorage data;
    data.SkillSlots[4].Charging = true;
    data.SkillSlots[4].ChargeTime = 30;
    data.ResetSkillSlotCharges();
    EXPECT_FALSE(data.SkillSlots[4].Charging);
    EXPECT_EQ(data.SkillSlots[4].ChargeTime, 0);
}

TEST(GameDataStorageTest, RepairClampsLevelsAndClearsUnknownSlotKinds) {
    GameDataStorage data;
    data.ShadowStrike.Level = 9;
    data.Immateriality.Level = 0;
    data.BallLeap.Level = -5;
    data.SkillSlots[0].SkillName = static_cast<Skill::Names>(7);
    data.SkillSlots[1].SkillName = static_cast<Skill::Names>(-1);
    data.SkillSlots[2].SkillName = Skill::Names::BallLeap;
    data.SkillSlots[3].Number = 0;

    data.Repair();

    EXPECT_EQ(data.ShadowStrike.Level, 5);
    EXPECT_EQ(data.Immateriality.Level, 1);
    EXPECT_EQ(data.BallLeap.Level, 1);
    EXPECT_EQ(data.SkillSlots[0].SkillName, Skill::Names::None);
    EXPECT_EQ(data.SkillSlots[1].SkillName, Skill::Names::None);
    EXPECT_EQ(data.SkillSlots[2].SkillName, Skill::Names::BallLeap);
    EXPECT_EQ(data.SkillSlots[3].Number, 4);
}

TEST(SkillTest, TablesAndDerivedValues) {
    SkillShadowStrike strike;
    EXPECT_EQ(strike.MaxLevel(), 5);
    strike.Level = 4;
    EXPECT_EQ(strike.Price(), 12);
    EXPECT_EQ(strike.CoolDown(), 30);
    EXPECT_EQ(strike.Range(), 30);
    strike.Level = 5;
    EXPECT_THROW(strike.Price(), std::out_of_range);
    SkillObjectSpawner spawner;
    EXPECT_EQ(spawner.Kind(), Skill::Names::ObjectSpawner);
    EXPECT_EQ(spawner.ObjectsQuantity(), 5);
    EXPECT_EQ(SkillImmateriality().MaxLevel(), 3);
}

}  // namespace
}  // namespace vantorel
