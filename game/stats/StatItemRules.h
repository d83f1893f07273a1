// The reward ladders of the thirteen statistics and what the profile and the session ask of them.
// The next reward of a statistic needs Value >= k x b^RewardLevel, with k and b fixed per class;
// claiming it gives achievement points, 1 each for the first three rewards, 2 for the next three,
// and so on, and moves the statistic one rung up. The records themselves (Value, RewardLevel) live
// in the game data; these operations read the class of a record to find its ladder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/storage/StatItem.h"

namespace vantorel {

class StatItemRules {
public:
    struct Ladder {
        double K;
        double B;
        // The language-pack key of the statistic's profile line.
        std::string_view LineKey;
        // The value counts milliseconds and is told as a duration, not as a number.
        bool TellsTime;
    };

    // The ladder of the record's class; std::invalid_argument for a class that is not one of the
    // thirteen.
    static const Ladder& LadderOf(const StatItem& item);
    // The value the reward after `level` claimed ones needs: k x b^level in double precision.
    static double GetRewardRequirement(const StatItem& item, double level);
    // The requirement of the next reward.
    static double RewardRequirement(const StatItem& item);
    // Whether Value has reached the next reward's requirement.
    static bool RewardIsAvailable(const StatItem& item);
    // Achievement points a claim gives at this reward level: trunc(level) / 3 + 1.
    static int32_t RewardPoints(double rewardLevel);

    // The reward part of the profile line: "StatRewardAvailable" {level} when a reward waits,
    // else "StatRewardRequirements" {what is still needed, level}.
    static std::string GetRewardText(const StatItem& item);
    // The statistic's profile line: its key {value, reward text}.
    static std::string ToString(const StatItem& item);
    // Claims one reward: achievement points added, RewardLevel + 1, "Menu/StatReward.ogg" and the
    // new reward text. Without an available reward: "Menu/Error.ogg", "StatRewardError", false and
    // nothing changed. Nothing is saved here.
    static bool ClaimReward(StatItem& item);
};

}  // namespace vantorel
