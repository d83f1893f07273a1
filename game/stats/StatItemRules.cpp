/*
 * Maps each statistic record, by its dynamic type, to a ladder of k, b, a profile-line key and a
 * time flag. From that ladder it derives the next reward's requirement, the reward text and the
 * points of a claim. ClaimReward checks availability, adds RewardPoints to the game data's
 * AchievementPoints and moves RewardLevel up one rung. It then speaks the reward text, which by
 * then describes the following rung.
 */
#include "game/stats/StatItemRules.h"

#include <cmath>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "entities/notation/NumberNotation.h"
#include "framework/forms/NumberText.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/SaturatingMath.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

namespace {

using Ladders = std::unordered_map<std::type_index, StatItemRules::Ladder>;

const Ladders& AllLadders() {
    // The table is keyed by std::type_index and built once, on first use. For example,
    // StatItemBallCeilHits at RewardLevel 2 needs 5 x 2.15^2 = 23.1125.
    static const Ladders ladders{
        {typeid(StatItemBallCeilHits), {5, 2.15, "StatItemBallCeilHits", false}},
        {typeid(StatItemBallFloorHits), {100, 2.28, "StatItemBallFloorHits", false}},
        {typeid(StatItemBallsCaught), {25, 2.55, "StatItemBallsCaught", false}},
        {typeid(StatItemBatHits), {50, 2.45, "StatItemBatHits", false}},
        {typeid(StatItemDestroyedObjects), {75, 2.34, "StatItemDestroyedObjects", false}},
        {typeid(StatItemMaximumPoints), {1500, 1.5, "StatItemMaximumPoints", false}},
        {typeid(StatItemObjectHits), {150, 2.27, "StatItemObjectHits", false}},
        {typeid(StatItemPerfectHitsStreak), {3, 1.5, "StatItemPerfectHitsStreak", false}},
        {typeid(StatItemStepsMade), {250, 2.65, "StatItemStepsMade", false}},
        {typeid(StatItemTotalSkillsUsed), {10, 2.1, "StatItemTotalSkillsUsed", false}},
        {typeid(StatItemTotalGamingTime), {300000, 2.25, "StatItemTotalGamingTime", true}},
        {typeid(StatItemTotalTime), {600000, 2.32, "StatItemTotalTime", true}},
        {typeid(StatItemTotalPoints), {2500, 2.42, "StatItemTotalPoints", false}},
    };
    return ladders;
}

// RewardLevel is always whole, so the general form writes plain digits.
std::string LevelText(double rewardLevel) { return wembric::NumberText::General(rewardLevel); }

std::string NumberText(double value) {
    return wembric::NumberNotation::Format(value, wembric::NumberNotation::DefaultRounding);
}

}  // namespace

const StatItemRules::Ladder& StatItemRules::LadderOf(const StatItem& item) {
    // For a reference to a polymorphic class, typeid yields the most derived type, and that is
    // what the table is keyed by.
    auto found = AllLadders().find(typeid(item));
    if (found == AllLadders().end()) throw std::invalid_argument("Not one of the thirteen statistics");
    return found->second;
}

double StatItemRules::GetRewardRequirement(const StatItem& item, double level) {
    const Ladder& ladder = LadderOf(item);
    return ladder.K * std::pow(ladder.B, level);
}

double StatItemRules::RewardRequirement(const StatItem& item) {
    return GetRewardRequirement(item, item.RewardLevel);
}

bool StatItemRules::RewardIsAvailable(const StatItem& item) { return item.Value >= RewardRequirement(item); }

int32_t StatItemRules::RewardPoints(double rewardLevel) {
    // A hand-edited level beyond the int range counts as the largest int.
    return SaturateToInt(rewardLevel) / 3 + 1;
}

std::string StatItemRules::GetRewardText(const StatItem& item) {
    if (RewardIsAvailable(item)) return LanguagePack::GetString("StatRewardAvailable", LevelText(item.RewardLevel));
    // Missing is positive here because no reward is available. Counts are rounded up, so a
    // requirement of 23.1125 with Value 20 tells 4.
    double missing = RewardRequirement(item) - item.Value;
    std::string amount = LadderOf(item).TellsTime ? GameUtils::GetTimeText(missing) : NumberText(std::ceil(missing));
    return LanguagePack::GetString("StatRewardRequirements", amount, LevelText(item.RewardLevel));
}

std::string StatItemRules::ToString(const StatItem& item) {
    const Ladder& ladder = LadderOf(item);
    // Time statistics are worded as durations of milliseconds; the others use the current number
    // notation.
    std::string value = ladder.TellsTime ? GameUtils::GetTimeText(item.Value) : NumberText(item.Value);
    return LanguagePack::GetString(ladder.LineKey, value, GetRewardText(item));
}

bool StatItemRules::ClaimReward(StatItem& item) {
    if (!RewardIsAvailable(item)) {
        RuleSupport::PlayMenuSound("Menu/Error.ogg");
        wembric::Speech::Speak(LanguagePack::GetString("StatRewardError"));
        return false;
    }
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // SaturatingAdd keeps AchievementPoints from wrapping when the sum passes the type's range.
    data.AchievementPoints = SaturatingAdd(data.AchievementPoints, RewardPoints(item.RewardLevel));
    // RewardLevel is raised after the points are counted, so RewardPoints uses the level being
    // claimed.
    item.RewardLevel += 1;
    RuleSupport::PlayMenuSound("Menu/StatReward.ogg");
    wembric::Speech::Speak(GetRewardText(item));
    return true;
}

}  // namespace vantorel
