// StatisticsStorage: the thirteen statistics of the game data, one of each class, in the order
// they are stored. A new one holds every statistic at 0.
#pragma once

#include <array>

#include "game/storage/StatItem.h"

namespace vantorel {

class StatisticsStorage {
public:
    static constexpr int Count = 13;

    StatItemBallCeilHits BallCeilHits;
    StatItemBallFloorHits BallFloorHits;
    StatItemBallsCaught BallsCaught;
    StatItemBatHits BatHits;
    StatItemDestroyedObjects DestroyedObjects;
    StatItemMaximumPoints MaximumPoints;
    StatItemObjectHits ObjectHits;
    StatItemPerfectHitsStreak PerfectHitsStreak;
    StatItemStepsMade StepsMade;
    StatItemTotalSkillsUsed TotalSkillsUsed;
    StatItemTotalGamingTime TotalGamingTime;
    StatItemTotalTime TotalTime;
    StatItemTotalPoints TotalPoints;

    // The thirteen in display order (TotalPoints first, TotalTime last); a new array each call.
    std::array<StatItem*, Count> ToArray();
    std::array<const StatItem*, Count> ToArray() const;
};

}  // namespace vantorel
