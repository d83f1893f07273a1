/*
 * Checks GamePointCounter's scoring inside a WorldTestRoom. Each event call adds points by its own
 * streak rule, updates the per-game counts and the room's statistics, and plays cues whose files
 * and pitches the tests read back. Gains records what each call adds, so streak growth shows as a
 * sequence. Streaks end through ExpireStreaks once six seconds pass, a pause holds them, and Reset
 * clears the figures between games.
 */
#include "game/points/GamePointCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WorldTestRoom.h"

namespace vantorel {
namespace {

using testing::WorldTestRoom;

class GamePointCounterTest : public ::testing::Test {
protected:
    // The points each call of `event` adds, in order.
    std::vector<int32_t> Gains(int times, const std::function<void()>& event) {
        std::vector<int32_t> gains;
        for (int i = 0; i < times; ++i) {
            int32_t before = counter.Points;
            event();
            gains.push_back(counter.Points - before);
        }
        return gains;
    }

    // Returns the pitch of each heard play of a file, in order.
    std::vector<float> Pitches(const std::string& file) {
        std::vector<float> pitches;
        for (const auto& sound : room.Sounds(file)) pitches.push_back(sound.Pitch);
        return pitches;
    }

    WorldTestRoom room;
    GamePointCounter& counter = room.Counter();
    // Bound to the room's statistics, so tests see what each event records beyond the current
    // game.
    StatisticsStorage& stats = room.Data().Stats;
};

TEST_F(GamePointCounterTest, ObjectHitsScoreTheirStreakWithARisingBeep) {
    // The gains grow with the streak but skip 7 and 10, and the beep rises by 3 per hit from 73;
    // their total of 61 also reaches the statistics.
    EXPECT_EQ(Gains(10, [&] { counter.OnObjectHit(); }), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 8, 9, 11, 12}));
    EXPECT_EQ(Pitches("Bonuses/PowerupBeep.ogg"),
              (std::vector<float>{73, 76, 79, 82, 85, 88, 91, 94, 97, 100}));
    EXPECT_EQ(counter.ObjectHits, 10);
    EXPECT_EQ(stats.ObjectHits.Value, 10);
    EXPECT_EQ(stats.TotalPoints.Value, 61);
}

TEST_F(GamePointCounterTest, TheLeaderAuraMultipliesGainsAndTheDestroyCap) {
    // At level 10 the numbers fit a factor of 1.1 on the gain and, for destroys, on the cap as
    // well: 12 becomes 13, and 3350 × 1.1 × 1.1 gives 4053.
    room.Data().LeaderAuraLevel = 10;
    auto hits = Gains(10, [&] { counter.OnObjectHit(); });
    EXPECT_EQ(hits.front(), 1);
    EXPECT_EQ(hits.back(), 13);
    counter.DestroyStreak = 59;
    EXPECT_EQ(Gains(1, [&] { counter.OnObjectDestroyed(); }).front(), 4053);
    // Fines are not multiplied.
    counter.FloorCount = 3;
    // FloorCount 3 makes this the fourth bounce, fined -30 exactly as without the aura.
    EXPECT_EQ(Gains(1, [&] { counter.OnFloorBounce(); }).front(), -30);
}

TEST_F(GamePointCounterTest, DestroyedObjectsScoreTheirStreakUpToTheCap) {
    // Each destroy in a streak is worth more, and its cue rises by 5 in pitch from 85; at the
    // sixtieth the gain is held at 3350.
    EXPECT_EQ(Gains(3, [&] { counter.OnObjectDestroyed(); }), (std::vector<int32_t>{16, 34, 54}));
    EXPECT_EQ(Pitches("Objects/ObjectDestroy.ogg"), (std::vector<float>{85, 90, 95}));
    counter.DestroyStreak = 59;
    EXPECT_EQ(Gains(1, [&] { counter.OnObjectDestroyed(); }).front(), 3350);
    EXPECT_EQ(counter.DestroyedObjects, 4);
    EXPECT_EQ(stats.DestroyedObjects.Value, 4);
}

TEST_F(GamePointCounterTest, TheNotifyOptionSilencesOnlyTheCues) {
    room.Options().AllowPlayObjectNotifySounds = false;
    counter.OnObjectHit();
    counter.OnObjectDestroyed();
    EXPECT_TRUE(room.Heard.empty());
    // The 1 for the hit and the 16 for the destroy still arrive.
    EXPECT_EQ(counter.Points, 17);
}

TEST_F(GamePointCounterTest, FloorBouncesCostMoreEachTimeUntilAHitOrCatch) {
    // The first bounce is free and each later one costs 10 more; a catch resets the count, yet
    // every bounce is still counted.
    EXPECT_EQ(Gains(4, [&] { counter.OnFloorBounce(); }), (std::vector<int32_t>{0, -10, -20, -30}));
    counter.OnBallCaught();
    EXPECT_EQ(Gains(2, [&] { counter.OnFloorBounce(); }), (std::vector<int32_t>{0, -10}));
    EXPECT_EQ(counter.BallFloorHits, 6);
    EXPECT_EQ(stats.BallFloorHits.Value, 6);
}

TEST_F(GamePointCounterTest, CeilingStreaksLastSixSeconds) {
    // The gain starts at 1000 and grows by 1400, 1800, then 2200.
    EXPECT_EQ(Gains(4, [&] { counter.OnCeilingBounce(); }), (std::vector<int32_t>{1000, 2400, 4200, 6400}));
    EXPECT_EQ(stats.BallCeilHits.Value, 4);
    counter.Reset();
    counter.OnCeilingBounce();
    // Five seconds after a bounce the streak survives, so the next bounce is the second and scores
    // 2400.
    WorldTestRoom::Elapse(5000);
    counter.ExpireStreaks();
    EXPECT_EQ(Gains(1, [&] { counter.OnCeilingBounce(); }).front(), 2400);
    // Exactly six seconds after the last bounce the streak still holds at 2; 500 ms later it has
    // ended, and scoring starts over at 1000.
    WorldTestRoom::Elapse(6000);
    counter.ExpireStreaks();
    EXPECT_EQ(counter.CeilingStreak, 2);
    WorldTestRoom::Elapse(500);
    counter.ExpireStreaks();
    EXPECT_EQ(counter.CeilingStreak, 0);
    EXPECT_EQ(Gains(1, [&] { counter.OnCeilingBounce(); }).front(), 1000);
}

TEST_F(GamePointCounterTest, StreaksDoNotExpireWhilePaused) {
    counter.OnObjectHit();
    counter.OnObjectDestroyed();
    // Ten paused seconds end neither streak; after Resume, 6001 ms ends both, so the paused time
    // was not counted.
    counter.Pause();
    EXPECT_TRUE(counter.Paused);
    WorldTestRoom::Elapse(10'000);
    counter.ExpireStreaks();
    EXPECT_EQ(counter.ObjectHitStreak, 1);
    EXPECT_EQ(counter.DestroyStreak, 1);
    counter.Resume();
    EXPECT_FALSE(counter.Paused);
    WorldTestRoom::Elapse(6001);
    counter.ExpireStreaks();
    EXPECT_EQ(counter.ObjectHitStreak, 0);
    EXPECT_EQ(counter.DestroyStreak, 0);
}

TEST_F(GamePointCounterTest, PerfectHitsFollowExactlyOneFloorBounce) {
    std::vector<int32_t> gains;
    // Each bat hit follows one floor bounce, so each is perfect: the steps between the gains
    // shrink by 2 (73, 71, 69) while the Bonus1 cue rises by 2 in pitch.
    for (int i = 0; i < 4; ++i) {
        counter.OnFloorBounce();
        gains.push_back(Gains(1, [&] { counter.OnBatHit(); }).front());
    }
    EXPECT_EQ(gains, (std::vector<int32_t>{75, 148, 219, 288}));
    EXPECT_EQ(Pitches("Bonuses/Bonus1.ogg"), (std::vector<float>{100, 102, 104, 106}));
    EXPECT_EQ(stats.PerfectHitsStreak.Value, 4);
    // A volley keeps the streak; two floor bounces end it.
    counter.OnBatHit();
    EXPECT_EQ(counter.PerfectHitStreak, 4);
    counter.OnFloorBounce();
    counter.OnFloorBounce();
    // After two bounces the hit is not perfect: it scores nothing here, ends the streak and clears
    // FloorCount.
    EXPECT_EQ(Gains(1, [&] { counter.OnBatHit(); }).front(), 0);
    EXPECT_EQ(counter.PerfectHitStreak, 0);
    EXPECT_EQ(counter.FloorCount, 0);
    EXPECT_EQ(counter.BatHits, 6);
    EXPECT_EQ(stats.BatHits.Value, 6);
    // The statistic is a record, not a sum.
    counter.OnFloorBounce();
    counter.OnBatHit();
    EXPECT_EQ(stats.PerfectHitsStreak.Value, 4);
}

TEST_F(GamePointCounterTest, LongPerfectStreaksScoreFiftyEach) {
    // The 26th perfect hit scores 50 per step of the streak: 26 × 50 = 1300.
    counter.PerfectHitStreak = 25;
    counter.FloorCount = 1;
    EXPECT_EQ(Gains(1, [&] { counter.OnBatHit(); }).front(), 26 * 50);
}

TEST_F(GamePointCounterTest, TheHitSuccessCueSkipsPerfectHits) {
    // Of the three hits, the one after a single bounce is perfect and plays no success cue; the
    // other two play it.
    room.Options().PlayBatHitSuccessSound = true;
    counter.OnBatHit();
    counter.OnFloorBounce();
    counter.OnBatHit();
    counter.OnFloorBounce();
    counter.OnFloorBounce();
    counter.OnBatHit();
    EXPECT_EQ(room.Files("Game/BallHitSuccess.ogg").size(), 2U);
}

TEST_F(GamePointCounterTest, ACatchKeepsThePerfectStreakOnlyWhenItGrew) {
    // The first catch sets the mark to 3; the second catch at the same 3 finds no growth and
    // resets the streak.
    counter.PerfectHitStreak = 3;
    counter.OnBallCaught();
    EXPECT_EQ(counter.PerfectHitStreak, 3);
    EXPECT_EQ(counter.PerfectStreakAtCatch, 3);
    counter.OnBallCaught();
    EXPECT_EQ(counter.PerfectHitStreak, 0);
    EXPECT_EQ(counter.BallsCaught, 2);
    EXPECT_EQ(stats.BallsCaught.Value, 2);
    // A new game starts its mark at 0.
    counter.PerfectHitStreak = 3;
    // Reset zeroes the mark, so a streak of 3 counts as grown at the next catch.
    counter.Reset();
    counter.PerfectHitStreak = 3;
    counter.OnBallCaught();
    EXPECT_EQ(counter.PerfectHitStreak, 3);
}

TEST_F(GamePointCounterTest, HoldingDoublesItsFineEverySecond) {
    // Each held second doubles the fine, and zeroing HoldingSeconds starts it again at 1.
    EXPECT_EQ(Gains(5, [&] { counter.ApplyHoldingFine(); }), (std::vector<int32_t>{-1, -2, -4, -8, -16}));
    counter.HoldingSeconds = 0;
    EXPECT_EQ(Gains(1, [&] { counter.ApplyHoldingFine(); }).front(), -1);
    // A ball held for very long costs no more than the points can hold.
    counter.HoldingSeconds = 40;
    counter.ApplyHoldingFine();
    EXPECT_EQ(counter.Points, INT32_MIN);
}

TEST_F(GamePointCounterTest, StandingWarnsAtNineSecondsAndThenFines) {
    // Nine calls are free; the tenth plays the warning once and fines 50, and each call after that
    // fines 50 more.
    auto gains = Gains(12, [&] { counter.ApplyStandingFine(); });
    EXPECT_EQ(gains, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, -50, -100, -150}));
    EXPECT_EQ(room.Files("Game/FineStanding.ogg").size(), 1U);
}

TEST_F(GamePointCounterTest, IdleSwingsAreFreeFourTimes) {
    // Four idle swings are free; from the fifth on, the fine rises by 125 and the cue plays each
    // time.
    auto gains = Gains(6, [&] { counter.ApplySwingingFine(); });
    EXPECT_EQ(gains, (std::vector<int32_t>{0, 0, 0, 0, -125, -250}));
    EXPECT_EQ(room.Files("Game/FineSwinging.ogg").size(), 2U);
}

TEST_F(GamePointCounterTest, ThePointsCanFallBelowTheLosingThreshold) {
    // The session ends a game lost when the points fall below -999.
    counter.StandingSeconds = 9;
    // Starting from 9 s, the five calls fine 50 through 250, -750 in all; the sixth fine of 300
    // reaches -1050.
    Gains(5, [&] { counter.ApplyStandingFine(); });
    EXPECT_EQ(counter.Points, -750);
    counter.ApplyStandingFine();
    EXPECT_EQ(counter.Points, -1050);
    EXPECT_LT(counter.Points, -999);
}

TEST_F(GamePointCounterTest, TheLowScoreWarningPlaysOnceEachTimeThePointsFallBelowIt) {
    counter.Points = -400;
    // Going from -400 to -550 crosses -500 and warns once; falling further to -560 does not repeat
    // the warning.
    counter.AddPoints(-150);
    counter.AddPoints(-10);
    EXPECT_EQ(room.Files("Game/ScoresUnder.ogg").size(), 1U);
    // Rising to -450 clears the flag; -500 itself counts as below, so it warns again, and -499
    // clears the flag once more.
    counter.AddPoints(110);
    EXPECT_EQ(counter.Points, -450);
    EXPECT_FALSE(counter.ScoresUnderAnnounced);
    counter.AddPoints(-50);
    EXPECT_EQ(counter.Points, -500);
    EXPECT_EQ(room.Files("Game/ScoresUnder.ogg").size(), 2U);
    counter.AddPoints(1);
    EXPECT_EQ(counter.Points, -499);
    EXPECT_FALSE(counter.ScoresUnderAnnounced);
}

TEST_F(GamePointCounterTest, PracticeScoresNothingAndCountsNoStatistics) {
    // Practice is chosen through the shared Current pointer, which the counter consults on each
    // event.
    GameMode::Current = &GameMode::Practice;
    counter.OnObjectHit();
    counter.OnObjectDestroyed();
    counter.OnCeilingBounce();
    counter.OnFloorBounce();
    counter.OnFloorBounce();
    counter.OnFloorBounce();
    counter.OnBatHit();
    counter.OnBallCaught();
    for (int i = 0; i < 12; ++i) {
        counter.ApplyHoldingFine();
        counter.ApplyStandingFine();
        counter.ApplySwingingFine();
    }
    // In practice the fines do not advance their seconds or swing counts.
    EXPECT_EQ(counter.Points, 0);
    EXPECT_EQ(counter.HoldingSeconds, 0);
    EXPECT_EQ(counter.StandingSeconds, 0);
    EXPECT_EQ(counter.IdleSwings, 0);
    // The per-game figures and the cues still work.
    EXPECT_EQ(counter.ObjectHits, 1);
    EXPECT_EQ(counter.DestroyedObjects, 1);
    EXPECT_EQ(counter.BallFloorHits, 3);
    EXPECT_EQ(counter.BatHits, 1);
    EXPECT_EQ(counter.BallsCaught, 1);
    EXPECT_EQ(room.Files("Bonuses/PowerupBeep.ogg").size(), 1U);
    // None of the Game/ cues play, and those include the fine and low-score sounds.
    EXPECT_TRUE(room.Files("Game/").empty());
    for (const StatItem* stat : stats.ToArray()) EXPECT_EQ(stat->Value, 0);
}

TEST_F(GamePointCounterTest, ResetClearsEveryFigureButKeepsTheTimers) {
    counter.OnObjectHit();
    counter.OnFloorBounce();
    counter.OnFloorBounce();
    counter.OnCeilingBounce();
    counter.ApplyHoldingFine();
    counter.ApplySwingingFine();
    counter.RewardCoins = 12;
    counter.Points = -600;
    // Dropping to -601 through AddPoints sets the warning flag that Reset must clear.
    counter.AddPoints(-1);
    counter.Pause();
    counter.Reset();
    EXPECT_EQ(counter.Points, 0);
    EXPECT_EQ(counter.ObjectHitStreak + counter.FloorCount + counter.CeilingStreak + counter.HoldingSeconds +
                  counter.IdleSwings + counter.ObjectHits + counter.BallFloorHits + counter.RewardCoins,
              0);
    EXPECT_FALSE(counter.ScoresUnderAnnounced);
    // Reset lifts the counter's pause but leaves the ceiling timer paused.
    EXPECT_FALSE(counter.Paused);
    EXPECT_TRUE(counter.CeilingTimer.Paused);
}

}  // namespace
}  // namespace vantorel
