/*
 * Computes the record's derived values (prices, bonuses, totals) from the stored levels on each
 * call and runs the bulk operations menus and sessions use: listing and finding skills, refunding
 * achievement points, clearing slot charges. Skills() fixes the order of the six skill members,
 * and every loop over skills goes through it, so that order is also the order of
 * GetUnlockedSkills. Repair runs after a load and brings levels, reward levels and slots back into
 * the ranges the getters and the skill tables rely on.
 */
#include "game/storage/GameDataStorage.h"

#include <algorithm>
#include <cmath>

#include "game/common/SaturatingMath.h"

namespace vantorel {

GameDataStorage::GameDataStorage() {
    // SkillSlot's default number is 0, so each slot is numbered here by position: index 0 gets 1
    // and index 9 gets 10.
    for (int i = 0; i < SlotCount; ++i) SkillSlots[i] = SkillSlot(i + 1);
}

float GameDataStorage::PowerRecoveringBonus(uint32_t framesPerSecond) {
    // At 60 frames per second each recovery level adds 15 / 60 = 0.25 bat force per frame.
    return 15.0f / static_cast<float>(framesPerSecond);
}

int32_t GameDataStorage::PowerRecoveringPrice() const {
    // Level 3 gives 1.85^3 x 25 = 158.29..., so the price is 158 coins; level 0 gives 25.
    return SaturateToInt(std::pow(1.85, PowerRecoveringLevel) * 25);
}

// SaturatingAdd keeps an unrepaired huge level from wrapping past the int range.
int32_t GameDataStorage::MinObjectsOnField() const { return SaturatingAdd(25, MinObjectIncreaseLevel); }

int32_t GameDataStorage::MinObjectIncreasePrice() const {
    // Level 0 costs 1 x 10000 + 40000 = 50000 coins, and level 2 costs 4 x 10000 + 40000 = 80000.
    return SaturateToInt(std::trunc(std::pow(2.0, MinObjectIncreaseLevel)) * 10000 + 40000);
}

// Level 50 multiplies points by 1.5.
double GameDataStorage::LeaderAuraBonus() const { return 1 + 0.01 * LeaderAuraLevel; }

int32_t GameDataStorage::TimeAuraBonus() const {
    // The product is taken in double before SaturateToInt, so a large level cannot overflow an int
    // multiply; MaxAuraLevel 65535 gives 327675 seconds.
    return SaturateToInt(5.0 * static_cast<double>(TimeAuraLevel));
}

int32_t GameDataStorage::GetAchievementPointsSpent() const {
    // The total is summed in 64 bits so that eight int counters cannot wrap before SaturateToInt
    // converts the result back.
    int64_t total = static_cast<int64_t>(LeaderAuraPointsSpent) + TimeAuraPointsSpent;
    for (const Skill* skill : Skills()) total += skill->AchievementPointsSpent;
    return SaturateToInt(static_cast<double>(total));
}

int32_t GameDataStorage::GetStatRewardsTotal() const {
    double total = 0;
    // The total is summed as double because reward levels are stored as doubles; after Repair each
    // one is a whole number from 0 to 700.
    for (const StatItem* item : Stats.ToArray()) total += item->RewardLevel;
    return SaturateToInt(total);
}

bool GameDataStorage::HasUnlockedSkills() const {
    for (const Skill* skill : Skills()) {
        if (skill->Unlocked) return true;
    }
    return false;
}

std::vector<Skill*> GameDataStorage::GetUnlockedSkills() {
    std::vector<Skill*> unlocked;
    for (Skill* skill : Skills()) {
        if (skill->Unlocked) unlocked.push_back(skill);
    }
    return unlocked;
}

std::array<Skill*, GameDataStorage::SkillCount> GameDataStorage::Skills() {
    // The pointers point into this record and stay valid only while it lives; GameDataStorage has
    // no copy of these members elsewhere.
    return {&ShadowStrike, &Immateriality, &SuperElasticity, &objectSpawner, &Magnetism, &BallLeap};
}

std::array<const Skill*, GameDataStorage::SkillCount> GameDataStorage::Skills() const {
    return {&ShadowStrike, &Immateriality, &SuperElasticity, &objectSpawner, &Magnetism, &BallLeap};
}

// Each skill's kind is one of the six named kinds, so None and unknown numbers never match and
// fall through to null.
Skill* GameDataStorage::FindSkill(Skill::Names name) {
    for (Skill* skill : Skills()) {
        if (skill->Kind() == name) return skill;
    }
    return nullptr;
}

void GameDataStorage::ResetAchievementPoints() {
    // Each pool is added back before it is zeroed. For example, 10 points plus 6 on the leader
    // aura, 1 on the time aura and 2 on skills ends at 19; SaturatingAdd stops a corrupted total
    // from wrapping.
    AchievementPoints = SaturatingAdd(AchievementPoints, LeaderAuraPointsSpent);
    LeaderAuraLevel = 0;
    LeaderAuraPointsSpent = 0;
    AchievementPoints = SaturatingAdd(AchievementPoints, TimeAuraPointsSpent);
    TimeAuraLevel = 0;
    TimeAuraPointsSpent = 0;
    for (Skill* skill : Skills()) {
        AchievementPoints = SaturatingAdd(AchievementPoints, skill->AchievementPointsSpent);
        // Unlocked is left alone, so bought skills stay bought at level 1.
        skill->Level = 1;
        skill->AchievementPointsSpent = 0;
    }
}

void GameDataStorage::ResetSkillSlotCharges() {
    // ChargeTime and Charging are never stored, so only a session needs them cleared.
    for (SkillSlot& slot : SkillSlots) {
        slot.ChargeTime = 0;
        slot.Charging = false;
    }
}

void GameDataStorage::Repair() {
    // A hand-edited level outside a skill's table is clamped, so Immateriality at level 7 becomes
    // 3 and level 0 becomes 1; later table lookups then cannot throw.
    for (Skill* skill : Skills()) skill->ClampLevel();
    for (int32_t* level : {&PowerRecoveringLevel, &MinObjectIncreaseLevel}) *level = std::clamp(*level, 0, UpgradeTopLevel);
    for (int32_t* level : {&LeaderAuraLevel, &TimeAuraLevel}) *level = std::clamp(*level, 0, MaxAuraLevel);
    // The level is truncated before clamping, so 3.7 becomes 3, -2 becomes 0 and 5000 becomes 700.
    for (StatItem* item : Stats.ToArray()) item->RewardLevel = std::clamp(std::trunc(item->RewardLevel), 0.0, MaxRewardLevel);
    for (int i = 0; i < SlotCount; ++i) {
        SkillSlot& slot = SkillSlots[i];
        // A stored kind outside 0..6, such as 9, empties the slot.
        if (!Skill::IsKnownName(slot.SkillName)) slot.SkillName = Skill::Names::None;
        // Whatever number the file held, slot i is renumbered to its place.
        slot.Number = i + 1;
    }
}

}  // namespace vantorel
