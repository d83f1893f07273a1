// The stored part of the thirteen statistics: each counts one thing the player has done (Value)
// and how many of its rewards were claimed (RewardLevel). Both are written to the game data.
// A class per statistic lets each carry its own reward ladder and texts.
#pragma once

namespace vantorel {

class StatItem {
public:
    virtual ~StatItem() = default;

    // Rewards claimed so far; always a whole number.
    double RewardLevel = 0;
    // The counted quantity (milliseconds for the two time statistics).
    double Value = 0;
};

class StatItemBallCeilHits : public StatItem {};
class StatItemBallFloorHits : public StatItem {};
class StatItemBallsCaught : public StatItem {};
class StatItemBatHits : public StatItem {};
class StatItemDestroyedObjects : public StatItem {};
class StatItemMaximumPoints : public StatItem {};
class StatItemObjectHits : public StatItem {};
class StatItemPerfectHitsStreak : public StatItem {};
class StatItemStepsMade : public StatItem {};
class StatItemTotalSkillsUsed : public StatItem {};
class StatItemTotalGamingTime : public StatItem {};
class StatItemTotalTime : public StatItem {};
class StatItemTotalPoints : public StatItem {};

}  // namespace vantorel
