// GamePointCounter: the scoring rules of a game session. It receives every scoring event of the
// room (object hit, object destroyed, floor and ceiling bounce, bat hit, catch) and the fines of
// the session (holding the ball, standing still, swinging at nothing), keeps the streaks that make
// repeated events worth more, counts the per-game figures the pause and result menus show, feeds
// the long-term statistics and plays the short cues of a scoring event on the world sounds.
// One instance serves the whole run (Globals::PointCounter); the session end resets it.
// Main thread only.
#pragma once

#include <cstdint>

#include "framework/core/Timers.h"

namespace vantorel {

class GamePointCounter {
public:
    // Reset, with three running timers.
    GamePointCounter();

    // Time since the last object hit; ends the hit streak after 6 s.
    wembric::DeltaBasedTimer ObjectHitTimer;
    // Time since the last destroyed object; ends the destroy streak after 6 s.
    wembric::DeltaBasedTimer DestroyTimer;
    // Time since the last ceiling bounce; ends the ceiling streak after 6 s.
    wembric::DeltaBasedTimer CeilingTimer;

    // Points of the current game.
    int32_t Points = 0;
    // Object hits of the running streak.
    int32_t ObjectHitStreak = 0;
    // Destroyed objects of the running streak.
    int32_t DestroyStreak = 0;
    // Floor bounces since the last bat hit or catch, of any ball.
    int32_t FloorCount = 0;
    // Ceiling bounces of the running streak.
    int32_t CeilingStreak = 0;
    // Perfect bat hits (after exactly one floor bounce) in a row.
    int32_t PerfectHitStreak = 0;
    // PerfectHitStreak as it stood at the last catch.
    int32_t PerfectStreakAtCatch = 0;
    // Exponent of the holding fine; the throw sets it to 0.
    int32_t HoldingSeconds = 0;
    // Consecutive seconds without a step; the session's tick sets it to 0 after a step.
    int32_t StandingSeconds = 0;
    // Swings that hit nothing since the last bat hit; a hitting swing sets it to 0.
    int32_t IdleSwings = 0;
    // Objects destroyed in this game.
    int32_t DestroyedObjects = 0;
    // Object hits in this game.
    int32_t ObjectHits = 0;
    // Floor bounces in this game.
    int32_t BallFloorHits = 0;
    // Catches in this game.
    int32_t BallsCaught = 0;
    // Bat hits in this game.
    int32_t BatHits = 0;
    // Coins rewarded for the last game; written by the session end.
    int32_t RewardCoins = 0;
    // The warning for points below -499 has played.
    bool ScoresUnderAnnounced = false;
    // The session is paused.
    bool Paused = false;

    // An object was hit (by a ball, a projectile or an explosion): streak points and a cue.
    void OnObjectHit();
    // An object was destroyed, or a mine exploded: streak points and a cue.
    void OnObjectDestroyed();
    // A ball bounced off the floor: every bounce after the first since a hit or catch costs 10 more.
    void OnFloorBounce();
    // A ball bounced off the ceiling: 1000 points and more for a streak.
    void OnCeilingBounce();
    // The bat hit a ball; a hit after exactly one floor bounce is perfect and scores its streak.
    void OnBatHit();
    // The player caught a ball.
    void OnBallCaught();
    // A second of holding a ball: 1, 2, 4, 8... points, when the mode applies fines.
    void ApplyHoldingFine();
    // A second without a step: from the 10th on 50 points more each second, when fines apply.
    void ApplyStandingFine();
    // A swing that hit nothing: from the 5th in a row on 125 points more each, when fines apply.
    void ApplySwingingFine();
    // Adds points when the mode scores them; positive amounts take the leader aura's bonus and
    // grow the TotalPoints statistic. Plays the warning once when points fall below -499.
    void AddPoints(int32_t amount);
    // Ends every streak whose timer passed 6000 ms; once a frame.
    void ExpireStreaks();
    // Stops the three timers with the session.
    void Pause();
    // Runs the three timers again.
    void Resume();
    // Every figure, streak and flag back to 0 or false; the timers keep their state.
    void Reset();
};

}  // namespace vantorel
