/*
 * Turns each scoring event into points through AddPoints, which every handler calls with a
 * possibly negative amount and which changes Points only when the running mode scores. The event
 * handlers grow streak counters and restart the matching timer, and ExpireStreaks, called once a
 * frame, zeroes a streak whose timer has passed 6000 ms, so each repeat within that window is
 * worth more. FloorCount links the bounce, bat-hit and catch handlers: it decides whether a bat
 * hit is perfect and how much each floor bounce costs. Statistics grow only through
 * S::CountedStatistics, which is null when the mode does not count them.
 */
#include "game/points/GamePointCounter.h"

#include <algorithm>
#include <cmath>

#include "game/common/SaturatingMath.h"
#include "game/session/SessionSupport.h"
#include "game/storage/DataStorage.h"
#include "game/storage/OptionsStorage.h"
#include "game/storage/StatisticsStorage.h"

namespace vantorel {

using S = SessionSupport;

namespace {

// A streak ends when its event has not come again for this long.
constexpr int32_t StreakMilliseconds = 6000;
// Points below this are announced once.
constexpr int32_t WarningThreshold = -499;
// The most a destroyed object is worth before the aura's bonus.
constexpr double DestroyPointsCap = 3350;

// Only a running streak is touched, and exactly 6000 ms still keeps it; 6001 ends it.
void ExpireStreak(int32_t& streak, const wembric::DeltaBasedTimer& timer) {
    if (streak > 0 && timer.WholeMilliseconds() > StreakMilliseconds) streak = 0;
}

}  // namespace

// Reset leaves the three timers as constructed; it only clears the figures and flags.
GamePointCounter::GamePointCounter() { Reset(); }

void GamePointCounter::AddPoints(int32_t amount) {
    // In a mode without points nothing changes here: not Points, not the warning flag, not
    // TotalPoints.
    if (!S::ScoresPoints()) return;
    // Only gains take the aura bonus, truncated toward zero: 100 with a bonus of 1.25 gives 125.
    // Fines stay as passed.
    if (amount > 0) amount = SaturateToInt(amount * S::LeaderAuraBonus());
    Points = SaturatingAdd(Points, amount);
    // Points at -500 or lower play the warning once; climbing back to -499 or above clears the
    // flag, so a later drop warns again.
    if (Points < WarningThreshold && !ScoresUnderAnnounced) {
        S::Play(S::WorldSounds(), "Game/ScoresUnder.ogg");
        ScoresUnderAnnounced = true;
    } else if (ScoresUnderAnnounced && Points >= WarningThreshold) {
        ScoresUnderAnnounced = false;
    }
    // TotalPoints grows by the amount after the bonus, and only for gains.
    if (amount > 0 && DataStorage::GameData) DataStorage::GameData->Stats.TotalPoints.Value += amount;
}

void GamePointCounter::OnObjectHit() {
    ObjectHitTimer.Restart();
    int32_t streak = ++ObjectHitStreak;
    ++ObjectHits;
    if (auto* stats = S::CountedStatistics()) stats->ObjectHits.Value += 1;
    // Example: streak 1 gives 1 point, streak 10 gives 10 × 1.27 = 12.7, truncated to 12, before
    // the bonus.
    AddPoints(SaturateToInt(streak * (0.03 * (streak - 1) + 1)));
    if (S::Options().AllowPlayObjectNotifySounds) {
        S::Play(S::WorldSounds(), "Bonuses/PowerupBeep.ogg", static_cast<float>(3 * streak + 70));
    }
}

void GamePointCounter::OnObjectDestroyed() {
    DestroyTimer.Restart();
    int32_t streak = ++DestroyStreak;
    ++DestroyedObjects;
    if (auto* stats = S::CountedStatistics()) stats->DestroyedObjects.Value += 1;
    // Example: streak 1 gives 16, streak 10 gives 250; from streak 51 (51 × 66 = 3366) the cap of
    // 3350 times the bonus holds, and AddPoints then applies the bonus to that amount.
    double points = static_cast<double>(streak) * (streak + 15.0);
    points = std::min(points, DestroyPointsCap * S::LeaderAuraBonus());
    AddPoints(SaturateToInt(points));
    if (S::Options().AllowPlayObjectNotifySounds) {
        S::Play(S::WorldSounds(), "Objects/ObjectDestroy.ogg", static_cast<float>(5 * streak + 80));
    }
}

void GamePointCounter::OnFloorBounce() {
    // The value before the increment prices the bounce: the first since a hit or catch costs 0,
    // the second 10, the third 20.
    int32_t before = FloorCount++;
    ++BallFloorHits;
    if (auto* stats = S::CountedStatistics()) stats->BallFloorHits.Value += 1;
    AddPoints(SaturateToInt(-10.0 * before));
}

void GamePointCounter::OnCeilingBounce() {
    CeilingTimer.Restart();
    // Example: the first ceiling bounce of a streak gives 1000, the second 2000 × 1.2 = 2400, the
    // third 3000 × 1.4 = 4200.
    double before = CeilingStreak++;
    if (auto* stats = S::CountedStatistics()) stats->BallCeilHits.Value += 1;
    AddPoints(SaturateToInt((1000 * before + 1000) * (0.2 * before + 1)));
}

void GamePointCounter::OnBatHit() {
    ++BatHits;
    // A perfect hit plays its own bonus cue below instead of the success sound.
    if (S::Options().PlayBatHitSuccessSound && FloorCount != 1) {
        S::Play(S::WorldSounds(), "Game/BallHitSuccess.ogg");
    }
    auto* stats = S::CountedStatistics();
    if (stats) stats->BatHits.Value += 1;
    if (FloorCount == 1) {
        int32_t streak = ++PerfectHitStreak;
        if (stats && stats->PerfectHitsStreak.Value < streak) stats->PerfectHitsStreak.Value = streak;
        // Example: streak 1 gives 75, streak 10 gives 660; from streak 26 on the factor stays at
        // 50.
        AddPoints(SaturateToInt(static_cast<double>(streak) * std::max(50, 76 - streak)));
        S::Play(S::WorldSounds(), "Bonuses/Bonus1.ogg", static_cast<float>(2 * streak + 98));
    } else if (FloorCount > 1) {
        PerfectHitStreak = 0;
    }
    // The next floor bounce after any bat hit is free again.
    FloorCount = 0;
}

void GamePointCounter::OnBallCaught() {
    ++BallsCaught;
    // The perfect streak survives a catch only when it grew since the previous one.
    if (PerfectHitStreak == PerfectStreakAtCatch) PerfectHitStreak = 0;
    // Example: a catch with the streak at 3 stores 3; if the next catch still finds 3, the streak
    // drops to 0.
    PerfectStreakAtCatch = PerfectHitStreak;
    if (auto* stats = S::CountedStatistics()) stats->BallsCaught.Value += 1;
    FloorCount = 0;
}

void GamePointCounter::ApplyHoldingFine() {
    if (!S::AppliesFines()) return;
    // Fines of 1, 2, 4, 8... points; a huge exponent saturates to the lowest int instead of
    // wrapping.
    AddPoints(SaturateToInt(-std::pow(2.0, HoldingSeconds)));
    ++HoldingSeconds;
}

void GamePointCounter::ApplyStandingFine() {
    if (!S::AppliesFines()) return;
    int32_t seconds = ++StandingSeconds;
    // The 10th still second costs 50, the 11th 100; the cue plays on the 9th only, as the count
    // passes 9 once per still stretch.
    if (seconds > 9) AddPoints(SaturateToInt(-50.0 * (seconds - 9)));
    if (seconds == 9) S::Play(S::WorldSounds(), "Game/FineStanding.ogg");
}

void GamePointCounter::ApplySwingingFine() {
    if (!S::AppliesFines()) return;
    int32_t swings = ++IdleSwings;
    if (swings <= 4) return;
    S::Play(S::WorldSounds(), "Game/FineSwinging.ogg");
    // The 5th idle swing costs 125, the 6th 250; each of them plays the cue.
    AddPoints(SaturateToInt(-125.0 * (swings - 4)));
}

void GamePointCounter::ExpireStreaks() {
    ExpireStreak(ObjectHitStreak, ObjectHitTimer);
    ExpireStreak(DestroyStreak, DestroyTimer);
    ExpireStreak(CeilingStreak, CeilingTimer);
}

void GamePointCounter::Pause() {
    Paused = true;
    // Paused is also what the focus-loss pause checks to avoid pausing twice.
    ObjectHitTimer.Paused = DestroyTimer.Paused = CeilingTimer.Paused = true;
}

void GamePointCounter::Resume() {
    Paused = false;
    ObjectHitTimer.Paused = DestroyTimer.Paused = CeilingTimer.Paused = false;
}

void GamePointCounter::Reset() {
    Points = ObjectHitStreak = DestroyStreak = FloorCount = CeilingStreak = 0;
    PerfectHitStreak = PerfectStreakAtCatch = 0;
    HoldingSeconds = StandingSeconds = IdleSwings = 0;
    DestroyedObjects = ObjectHits = BallFloorHits = BallsCaught = BatHits = 0;
    RewardCoins = 0;
    ScoresUnderAnnounced = false;
    Paused = false;
}

}  // namespace vantorel
