/*
 * Builds the thirteen statistics in one fixed order; the const form is derived from the mutable
 * one, so the order is written only once.
 */
#include "game/storage/StatisticsStorage.h"

namespace vantorel {

std::array<StatItem*, StatisticsStorage::Count> StatisticsStorage::ToArray() {
    return {&TotalPoints, &MaximumPoints, &DestroyedObjects, &ObjectHits, &BatHits,
            &PerfectHitsStreak, &BallFloorHits, &BallCeilHits, &BallsCaught, &TotalSkillsUsed,
            &StepsMade, &TotalGamingTime, &TotalTime};
}

std::array<const StatItem*, StatisticsStorage::Count> StatisticsStorage::ToArray() const {
    // The cast only reuses the list above, and nothing is modified through it.
    auto items = const_cast<StatisticsStorage*>(this)->ToArray();
    std::array<const StatItem*, Count> result{};
    for (int i = 0; i < Count; ++i) result[i] = items[i];
    return result;
}

}  // namespace vantorel
