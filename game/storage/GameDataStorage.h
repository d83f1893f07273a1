// GameDataStorage: the player's progress as stored in "userData/save.dat": coins, bought features
// and upgrades, statistics, achievement points and auras, the six skills and the ten skill slots,
// and the version that last saved it. Its derived values (prices, bonuses) are computed here and
// never stored. Menus, forms and the session change the record directly; DataStorage saves it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/core/Version.h"
#include "game/storage/Skill.h"
#include "game/storage/SkillSlot.h"
#include "game/storage/StatisticsStorage.h"

namespace vantorel {

class GameDataStorage {
public:
    static constexpr int SlotCount = 10;
    static constexpr int SkillCount = 6;
    // The top level of the two upgrades.
    static constexpr int32_t UpgradeTopLevel = 10;
    // The highest aura level a player can buy: levels 1..n cost n(n + 1)/2 achievement points in
    // all, which an int holds up to n = 65535.
    static constexpr int32_t MaxAuraLevel = 65535;
    // The highest reward level kept on loading: every statistic's next requirement, k x b^level,
    // stays a finite number up to it (the steepest ladder leaves the double range after 722).
    static constexpr double MaxRewardLevel = 700;

    // A new game: nothing bought, statistics at 0, new skills and ten empty slots numbered 1..10.
    GameDataStorage();

    int32_t Coins = 0;
    bool JumpFeatureUnlocked = false;
    bool BallCatchFeatureUnlocked = false;
    // Level of the bat-force recovery upgrade.
    int32_t PowerRecoveringLevel = 0;
    // Level of the minimum-objects upgrade.
    int32_t MinObjectIncreaseLevel = 0;
    StatisticsStorage Stats;
    int32_t AchievementPoints = 0;
    int32_t LeaderAuraLevel = 0;
    int32_t LeaderAuraPointsSpent = 0;
    int32_t TimeAuraLevel = 0;
    int32_t TimeAuraPointsSpent = 0;
    SkillShadowStrike ShadowStrike;
    SkillImmateriality Immateriality;
    SkillSuperElasticity SuperElasticity;
    // Spelled with a lower-case first letter, in the file too.
    SkillObjectSpawner objectSpawner;
    SkillMagnetism Magnetism;
    SkillBallLeap BallLeap;
    // Slot i (from 1) at index i - 1.
    std::array<SkillSlot, SlotCount> SkillSlots;
    bool MineUnlocked = false;
    // The program version that last saved the record; unset when a file stores null.
    std::optional<wembric::Version> LastSavedGameVersion = wembric::Version(0, 0, 0);

    // Extra bat force per frame for each recovery level: 15 / frame rate, in single precision.
    static float PowerRecoveringBonus(uint32_t framesPerSecond);
    // Coins for the next recovery level: trunc(1.85^level x 25), capped at the int range.
    int32_t PowerRecoveringPrice() const;
    // The fewest objects the room keeps: 25 + MinObjectIncreaseLevel.
    int32_t MinObjectsOnField() const;
    // Coins for the next minimum-objects level: trunc(2^level) x 10000 + 40000, capped.
    int32_t MinObjectIncreasePrice() const;
    // Multiplier of positive points: 1 + 0.01 x LeaderAuraLevel.
    double LeaderAuraBonus() const;
    // Extra seconds of a timed session: 5 x TimeAuraLevel.
    int32_t TimeAuraBonus() const;

    // Achievement points paid for both auras and all six skills.
    int32_t GetAchievementPointsSpent() const;
    // Rewards claimed over all thirteen statistics.
    int32_t GetStatRewardsTotal() const;
    // Whether any skill has been bought.
    bool HasUnlockedSkills() const;
    // The bought skills in the order ShadowStrike, Immateriality, SuperElasticity, objectSpawner,
    // Magnetism, BallLeap; a new list each call.
    std::vector<Skill*> GetUnlockedSkills();
    // The six skills in that order.
    std::array<Skill*, SkillCount> Skills();
    std::array<const Skill*, SkillCount> Skills() const;
    // The skill object of a kind, or null for None and unknown kinds.
    Skill* FindSkill(Skill::Names name);
    // The refund: every achievement point spent on auras and skill levels comes back; auras go
    // to level 0, skills to level 1 (they stay bought). Nothing is saved here.
    void ResetAchievementPoints();
    // Every slot ready: ChargeTime 0, not charging. Run when a session starts.
    void ResetSkillSlotCharges();

    // Makes a loaded record safe to use: skill levels within their tables, upgrade levels within
    // 0..UpgradeTopLevel, aura levels within 0..MaxAuraLevel, reward levels whole numbers within
    // 0..MaxRewardLevel, slot kinds known (others become None) and slots numbered by their place.
    void Repair();
};

}  // namespace vantorel
