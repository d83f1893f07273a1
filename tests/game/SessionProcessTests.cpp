// The running session driven by its keys: the start, throwing, moving and facing, the swing with
// its lock and the bat force, jumping and catching, the skill slots, the views and checks, and the
// one-second tick with its fines and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ScriptedRandom.h"
#include "SessionTestSupport.h"
#include "framework/keys/KeyBlock.h"
#include "framework/sound/SoundManagerSlot.h"

namespace vantorel::testing {
namespace {

using Names = Skill::Names;

// Adds to SessionTest the steps most tests share: placing the ball, throwing it and waiting out
// the action lock.
class SessionProcessTest : public SessionTest {
protected:
    // The first ball in flight, held still where the test puts it.
    Ball& HoldBall(int32_t x, int32_t y) {
        // A ball must already be in the grid, so a test calls Throw first. With both timers paused
        // the ball stays on the given cell, so swings, catches and leaps meet it there.
        Ball& ball = *Process().Grid->Balls.front();
        ball.X = x;
        ball.Y = y;
        ball.VerticalTimer.Paused = true;
        ball.HorizontalTimer.Paused = true;
        return ball;
    }

    void Throw() {
        Tap(WbKeys::F);
        // A failed ASSERT in this helper returns only from the helper, so the calling test goes
        // on.
        ASSERT_EQ(Process().Grid->Balls.size(), 1u);
    }

    // Waits until the action lock of the last swing, catch or leap is over.
    void WaitForLock() {
        RunUntil([this] { return !Process().actionLocked(); });
    }
};

// Level 1 gives 305 seconds, and level -60 gives 0 in a later test, which fits 300 seconds plus 5
// per level.
TEST_F(SessionProcessTest, TheSessionStartsWithThePlayerInTheMiddleFacingLeftWithFullForceAndOneBall) {
    Data().TimeAuraLevel = 1;
    BeginRunning();
    GameProcessClass& process = Process();
    // Column 10 is the middle of a room whose walls the leap test puts at columns 0 and 20.
    EXPECT_EQ(process.PlayerX, 10);
    EXPECT_EQ(process.PlayerY, 0);
    // Facing 0 is left.
    EXPECT_EQ(process.Facing, 0);
    EXPECT_EQ(process.Force, 250);
    EXPECT_TRUE(process.ForceFull);
    EXPECT_EQ(process.BallsInHand, 1);
    EXPECT_EQ(process.TimeLeft, 305);
    EXPECT_EQ(process.Ended, GameProcessClass::Running);
    ASSERT_NE(process.Grid, nullptr);
    // Both positional managers listen from the player's cell.
    EXPECT_EQ(Globals::WorldSounds()->ListenerX(), 10);
    EXPECT_EQ(Globals::ObjectSounds()->ListenerY(), 0);
    Frame();
    EXPECT_TRUE(TakePlayed("Player/Force").empty()) << "a full force neither charges nor sounds";
}

TEST_F(SessionProcessTest, AThrowLeavesFourRowsAboveThePlayerWithSpeedsOfItsKindAndDirection) {
    struct Case {
        std::vector<WbKeys> Keys;
        bool FacingRight;
        int32_t MinH, MaxH, MinV, MaxV;
    };
    // Facing gives the sign of the horizontal speed. LALT makes the steeper throw, slower across
    // and faster upward.
    const Case cases[] = {
        {{WbKeys::F}, false, -7, -3, 4, 10},
        {{WbKeys::F}, true, 3, 7, 4, 10},
        {{WbKeys::LALT, WbKeys::F}, false, -4, -1, 8, 16},
        {{WbKeys::LALT, WbKeys::F}, true, 1, 4, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FacingRight ? "facing right" : "facing left");
        BeginRunning();
        if (c.FacingRight) {
            Tap(WbKeys::RSHIFT);
            // RSHIFT turns the player to the right with a turn sound; it is taken here so the
            // throw checks see only their own sounds.
            EXPECT_EQ(Files(TakePlayed("Player/Turn")), std::vector<std::string>{"Player/Turn.ogg"});
        }
        TakePlayed();
        for (WbKeys key : c.Keys) Down(key);
        // The throw happens in the second frame after the keys go down, the frame the scripted
        // test watches.
        Frame();
        Frame();
        ASSERT_EQ(Process().Grid->Balls.size(), 1u);
        const Ball& ball = *Process().Grid->Balls.front();
        EXPECT_EQ(ball.X, 10);
        EXPECT_EQ(ball.Y, 4);
        EXPECT_GE(ball.HorizontalSpeed, c.MinH);
        EXPECT_LE(ball.HorizontalSpeed, c.MaxH);
        EXPECT_GE(ball.VerticalSpeed, c.MinV);
        EXPECT_LE(ball.VerticalSpeed, c.MaxV);
        EXPECT_EQ(Process().BallsInHand, 0);
        auto thrown = TakePlayed("Player/BallThrow");
        ASSERT_EQ(thrown.size(), 1u);
        // The throw sound is placed at the player, not at the ball's row 4.
        EXPECT_TRUE(thrown[0].Positional);
        EXPECT_EQ(thrown[0].X, 10);
        EXPECT_EQ(thrown[0].Y, 0);
        EXPECT_GE(thrown[0].Pitch, 90);
        EXPECT_LE(thrown[0].Pitch, 120);
        // Releasing the keys makes the next Tap a fresh press.
        for (WbKeys key : c.Keys) Up(key);
        Frame();
        Tap(WbKeys::F);
        EXPECT_EQ(Process().Grid->Balls.size(), 1u) << "no second ball without one in hand";
        // Ends this case's session so the next BeginRunning starts another.
        Screen->finish();
    }
}

TEST_F(SessionProcessTest, AThrowDrawsItsSpeedsThenItsSoundThenItsPitch) {
    using Range = wembric::testing::ScriptedRandom::Range;
    struct Case {
        const char* Name;
        std::vector<WbKeys> Keys;
        bool FacingRight;
        std::vector<int32_t> Values;
        std::vector<Range> Asked;
        int32_t Horizontal, Vertical;
        const char* Sound;
        float Pitch;
    };
    // Each list gives the order of draws: horizontal speed, vertical speed, the throw sound's
    // number, then the pitch.
    const std::vector<Range> horizontal = {{3, 7}, {4, 10}, {1, 6}, {90, 120}};
    const std::vector<Range> vertical = {{1, 4}, {8, 16}, {1, 6}, {90, 120}};
    // In the first case, 5 from 3..7 becomes -5 because the player faces left; 7 is the vertical
    // speed, 2 picks BallThrow2.ogg and 100 is the pitch.
    const Case cases[] = {
        {"horizontal, facing left", {WbKeys::F}, false, {5, 7, 2, 100}, horizontal, -5, 7, "Player/BallThrow2.ogg", 100},
        {"horizontal, facing right", {WbKeys::F}, true, {3, 10, 6, 90}, horizontal, 3, 10, "Player/BallThrow6.ogg", 90},
        {"vertical, facing left", {WbKeys::LALT, WbKeys::F}, false, {4, 8, 1, 120}, vertical, -4, 8,
         "Player/BallThrow1.ogg", 120},
        {"vertical, facing right", {WbKeys::LALT, WbKeys::F}, true, {1, 16, 4, 111}, vertical, 1, 16,
         "Player/BallThrow4.ogg", 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BeginRunning();
        if (c.FacingRight) Tap(WbKeys::RSHIFT);
        // Nothing else of the room draws in the frame of the throw.
        Process().Grid->TickTimer.Paused = true;
        // The first frame after the keys go down does not throw yet; its plays are taken so only
        // the throw frame's remain.
        for (WbKeys key : c.Keys) Down(key);
        Frame();
        TakePlayed();
        {
            wembric::testing::ScriptedRandom scripted(c.Values);
            Frame();
            // Asked matches the ranges in draw order, and a Left() of 0 shows that all four
            // scripted values were used.
            EXPECT_EQ(scripted.Asked(), c.Asked);
            EXPECT_EQ(scripted.Left(), 0u);
        }
        ASSERT_EQ(Process().Grid->Balls.size(), 1u);
        EXPECT_EQ(Process().Grid->Balls[0]->HorizontalSpeed, c.Horizontal);
        EXPECT_EQ(Process().Grid->Balls[0]->VerticalSpeed, c.Vertical);
        auto thrown = TakePlayed("Player/BallThrow");
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_EQ(thrown[0].File, c.Sound);
        EXPECT_EQ(thrown[0].Pitch, c.Pitch);
        for (WbKeys key : c.Keys) Up(key);
        Frame();
        Screen->finish();
    }
}

TEST_F(SessionProcessTest, HoldingAMoveKeyStepsOneColumnEvery100MsAndBumpsIntoTheWall) {
    BeginRunning();
    // With no ball in hand, the throw key does nothing and no holding fine builds up during the
    // test.
    Process().BallsInHand = 0;
    Down(WbKeys::LEFT);
    // The plays of the frame that first sees the key are taken away; the step itself comes with
    // the next frame.
    Frame();
    TakePlayed();
    Frame();
    EXPECT_EQ(Process().PlayerX, 9) << "the first step comes at once";
    EXPECT_EQ(Data().Stats.StepsMade.Value, 1);
    // After column 0 is reached, the key is held 300 ms longer, so the wall is bumped every 100
    // ms, at least twice.
    RunUntil([this] { return Process().PlayerX == 0; });
    RunFor(300);
    Up(WbKeys::LEFT);
    Frame();
    auto played = TakePlayed("Player/");
    std::vector<double> times;
    int walls = 0;
    for (const auto& sound : played) {
        if (sound.File == "Player/Wall.ogg") {
            ++walls;
            EXPECT_EQ(sound.X, 0);
        } else {
            EXPECT_EQ(sound.File.rfind("Player/Step", 0), 0u) << sound.File;
        }
        times.push_back(sound.At);
    }
    EXPECT_EQ(played.size() - walls, 10u) << "steps to columns 9..0";
    EXPECT_GE(walls, 2);
    // Steps and bumps alike come 100 ms apart, at most one frame late.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 100 - 0.01);
        EXPECT_LT(times[i] - times[i - 1], 100 + FrameMs + 0.01);
    }
    EXPECT_EQ(Data().Stats.StepsMade.Value, 10) << "bumps are not steps";
    // Walking left leaves the player facing left.
    EXPECT_EQ(Process().Facing, 0);
}

TEST_F(SessionProcessTest, ASwingWhooshesAtOnceLocksActionsFor350MsAndMeetsTheBall100MsLater) {
    BeginRunning();
    Throw();
    TakePlayed();
    Down(WbKeys::SPACE);
    Frame();
    Frame();
    auto whoosh = TakePlayed("Player/BatWhoosh");
    ASSERT_EQ(whoosh.size(), 1u);
    EXPECT_EQ(whoosh[0].File.rfind("Player/BatWhooshStrong", 0), 0u) << "full force";
    // The whoosh plays at once, while the bat's contact with the ball is still pending.
    EXPECT_TRUE(Process().SwingPending);
    double swungAt = Now;
    Up(WbKeys::SPACE);
    // Keys under the lock do nothing; the checks still work.
    Process().BallsInHand = 1;
    // With a ball given back, F, LEFT and T are tried under the lock: no second ball, no step, but
    // the time is still spoken.
    Tap(WbKeys::F);
    Tap(WbKeys::LEFT);
    Tap(WbKeys::T);
    EXPECT_EQ(Process().Grid->Balls.size(), 1u);
    EXPECT_EQ(Process().PlayerX, 10);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{std::to_string(Process().TimeLeft) + " seconds left"});
    // Contact resolves 100 ms after the whoosh, at most two frames late.
    RunUntil([this] { return !Process().SwingPending; });
    EXPECT_GT(Now - swungAt, 100);
    EXPECT_LE(Now - swungAt, 100 + 2 * FrameMs);
    // The swing spends the whole force.
    EXPECT_EQ(Process().Force, 0);
    EXPECT_FALSE(Process().ForceFull);
    // Contact ends the pending swing but not the lock, which lasts 350 ms from the whoosh.
    EXPECT_TRUE(Process().actionLocked());
    WaitForLock();
    EXPECT_GE(Now - swungAt, 350 - 0.01);
    Tap(WbKeys::F);
    EXPECT_EQ(Process().Grid->Balls.size(), 2u) << "the lock is over";
}

TEST_F(SessionProcessTest, TheForceRecoversIn400FramesAtLevel0WithARisingLoopAndTheFullSound) {
    BeginRunning();
    Process().BallsInHand = 0;
    Tap(WbKeys::SPACE);
    // Waiting for contact brings Force to 0, so the frames below measure a recovery from empty.
    RunUntil([this] { return !Process().SwingPending; });
    TakePlayed();
    // At level 0 the force rises 250 / 400 = 0.625 a frame.
    int frames = 0;
    while (!Process().ForceFull) {
        Frame();
        ++frames;
        // Guards the loop against a force that never fills.
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 401) << "400 charging frames, then the full sound";
    EXPECT_EQ(Process().Force, 250);
    auto played = TakePlayed();
    ASSERT_FALSE(played.empty());
    // The rising loop is the first play and loops; the full sound follows at the end and the loop
    // slot is let go.
    EXPECT_EQ(played.front().File, "Player/ForceLoop.ogg");
    EXPECT_TRUE(played.front().Looping);
    bool full = std::any_of(played.begin(), played.end(), [](const PlayedSound& s) { return s.File == "Player/ForceFull.ogg"; });
    EXPECT_TRUE(full);
    EXPECT_EQ(Process().ForceLoopSlot, nullptr);

    // At recovery level 10 the force fills in a third of the time.
    BeginRunning();
    // A new session starts full, so the force is emptied by hand. 1.875 is three times 0.625, and
    // 250 / 1.875 ≈ 133.3 needs 134 frames.
    Process().PowerRecoveringLevel = 10;
    Process().Force = 0;
    Process().ForceFull = false;
    frames = 0;
    while (!Process().ForceFull) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 135) << "1.875 a frame: 134 charging frames, then the full sound";
}

TEST_F(SessionProcessTest, TheWhooshFollowsTheForceBands) {
    // Below 71 is weak, from 71 to below 176 is medium, and from 176 is strong; 70.5 and 175.9 sit
    // just under the limits.
    const std::pair<float, const char*> cases[] = {
        {0, "Weak"}, {70.5f, "Weak"}, {71, "Medium"}, {175.9f, "Medium"}, {176, "Strong"}, {250, "Strong"},
    };
    BeginRunning();
    for (const auto& [force, band] : cases) {
        Process().Force = force;
        TakePlayed();
        // Called directly for each force, each call gives exactly one whoosh.
        Process().playSwingWhoosh();
        auto played = TakePlayed();
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].File.rfind(std::string("Player/BatWhoosh") + band, 0), 0u) << force << " " << played[0].File;
        EXPECT_GE(played[0].Pitch, 90);
        EXPECT_LE(played[0].Pitch, 110);
    }
}

TEST_F(SessionProcessTest, AJumpRisesFourRowsAndFallsBackWithTheLandingBelowTheFloor) {
    BeginRunning();
    // Without JumpFeatureUnlocked, UP does nothing.
    Tap(WbKeys::UP);
    EXPECT_EQ(Process().JumpState, 0) << "the jump is not bought";
    Screen->finish();
    Data().JumpFeatureUnlocked = true;
    BeginRunning();
    Process().BallsInHand = 0;
    Tap(WbKeys::UP);
    EXPECT_EQ(Process().JumpState, 0) << "no jump within 125 ms of the jump timer's start";
    // After 125 ms the jump timer lets the next press through.
    RunFor(125);
    Down(WbKeys::UP);
    Frame();
    TakePlayed();
    Frame();
    Up(WbKeys::UP);
    EXPECT_EQ(Process().JumpState, 1);
    EXPECT_EQ(Files(TakePlayed("Player/Jump")).size(), 1u);
    std::vector<std::pair<int32_t, double>> rows;
    double jumpedAt = Now;
    while (Process().JumpState != 0) {
        int32_t before = Process().PlayerY;
        Frame();
        if (Process().PlayerY != before) rows.emplace_back(Process().PlayerY, Now - jumpedAt);
        ASSERT_LT(Now - jumpedAt, 2000);
    }
    std::vector<int32_t> path;
    for (const auto& [row, at] : rows) path.push_back(row);
    // Four rows up, then back down to the floor.
    EXPECT_EQ(path, (std::vector<int32_t>{1, 2, 3, 4, 3, 2, 1, 0}));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        double gap = rows[i].second - rows[i - 1].second;
        // The three rises come 100 ms apart and every fall step after them 76 ms apart, each at
        // most two frames late.
        EXPECT_GE(gap, i < 4 ? 100 : 76) << i;
        EXPECT_LE(gap, (i < 4 ? 100 : 76) + 2 * FrameMs) << i;
    }
    auto landed = TakePlayed("Player/Land");
    ASSERT_EQ(landed.size(), 1u);
    // The landing sound sits one row below the floor while the player ends on row 0.
    EXPECT_EQ(landed[0].Y, -1);
    EXPECT_EQ(Process().PlayerY, 0);
}

TEST_F(SessionProcessTest, ACatchResolves150MsAfterItsKeyAndOnlyWithinTwoCellsOfThePlayer) {
    Data().BallCatchFeatureUnlocked = true;
    BeginRunning();
    Throw();
    // Column 13 is three columns from the player at 10.
    HoldBall(13, 1);
    TakePlayed();
    Tap(WbKeys::LCTRL);
    auto tried = TakePlayed("Player/BallCatch");
    ASSERT_EQ(tried.size(), 1u);
    // The catch attempt sounds at once, before it resolves.
    EXPECT_GE(tried[0].Pitch, 85);
    EXPECT_LE(tried[0].Pitch, 115);
    RunUntil([this] { return !Process().CatchPending; });
    EXPECT_EQ(Process().Grid->Balls.size(), 1u) << "three columns away is out of reach";
    EXPECT_TRUE(TakePlayed("Player/BallCatched").empty()) << "a miss is silent";
    WaitForLock();
    // Column 12, row 2 is two cells away in both directions, within reach.
    HoldBall(12, 2);
    Down(WbKeys::LCTRL);
    Frame();
    Frame();
    double triedAt = Now;
    Up(WbKeys::LCTRL);
    RunUntil([this] { return !Process().CatchPending; });
    EXPECT_GE(Now - triedAt, 150 - 0.01);
    // A caught ball leaves the grid and goes back to the hand.
    EXPECT_TRUE(Process().Grid->Balls.empty());
    EXPECT_EQ(Process().BallsInHand, 1);
    EXPECT_EQ(TakePlayed("Player/BallCatched").size(), 1u);
}

TEST_F(SessionProcessTest, SlotKeysSelectAndCancelSkillsAndAShadowStrikeWithoutFullForceFails) {
    Data().ShadowStrike.Unlocked = true;
    Data().ShadowStrike.Level = 3;
    Data().SkillSlots[2].SkillName = Names::ShadowStrike;
    BeginRunning();
    Process().BallsInHand = 0;
    // Slot keys count from D1 for slot 0, so D5 is the empty slot 4 and D3 is the shadow strike in
    // slot 2.
    Tap(WbKeys::D5);
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr) << "an empty slot does nothing";
    EXPECT_TRUE(TakeTexts().empty());
    Tap(WbKeys::D3);
    EXPECT_EQ(Process().SelectedSkillSlot, &Data().SkillSlots[2]);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"selected shadow strike"});
    // Pressing the key of the selected slot again cancels the selection.
    Tap(WbKeys::D3);
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"selection cancelled"});
    EXPECT_EQ(Files(TakePlayed("Skills/")), (std::vector<std::string>{"Skills/Activate.ogg", "Skills/Deactivate.ogg"}));

    Tap(WbKeys::D3);
    TakePlayed();
    TakeTexts();
    Process().Force = 200;
    // ForceFull is set yet Force is 200, and the strike still fails. The whoosh is strong, since
    // 200 is above 176.
    Process().ForceFull = true;
    Tap(WbKeys::SPACE);
    // Only the whoosh and skill sounds are taken, in play order.
    auto played = Files(TakePlayed(std::vector<std::string>{"Player/BatWhoosh", "Skills/"}));
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].rfind("Player/BatWhooshStrong", 0), 0u);
    EXPECT_EQ(played[1], "Skills/Failed.ogg");
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr);
    EXPECT_FALSE(Process().SwingPending) << "a skill swing has no bat contact";
    // A failed skill still recharges its slot, but it is not counted as used.
    EXPECT_TRUE(Data().SkillSlots[2].Charging);
    EXPECT_EQ(Data().SkillSlots[2].ChargeTime, 35) << "the level-1 cooldown";
    EXPECT_EQ(Data().Stats.TotalSkillsUsed.Value, 0);

    // A recharging slot only tells its remaining charge time.
    Tap(WbKeys::D3);
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr) << "a recharging slot is not selected";
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"recharging " + std::to_string(Data().SkillSlots[2].ChargeTime)});
}

TEST_F(SessionProcessTest, MagnetismActsAtTheThrowAndTheBallSkillsAtTheResolvedSwing) {
    Data().SkillSlots[0].SkillName = Names::Magnetism;
    Data().SkillSlots[1].SkillName = Names::Immateriality;
    Data().SkillSlots[2].SkillName = Names::SuperElasticity;
    BeginRunning();
    Tap(WbKeys::D1);
    // Magnetism chosen before the throw goes onto the thrown ball at once, ends the selection and
    // is counted as used.
    Tap(WbKeys::F);
    ASSERT_EQ(Process().Grid->Balls.size(), 1u);
    EXPECT_TRUE(Process().Grid->Balls.front()->EffectPannel.Magnetic);
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr);
    EXPECT_TRUE(Data().SkillSlots[0].Charging);
    EXPECT_EQ(Data().Stats.TotalSkillsUsed.Value, 1);

    // A swing that reaches no ball spends the selected ball skill and says so.
    Ball& ball = HoldBall(1, 30);
    // The ball held at (1, 30) is far from the player at column 10, so the swing reaches nothing.
    ball.EffectPannel.Magnetic = false;
    Tap(WbKeys::D3);
    TakePlayed();
    Tap(WbKeys::SPACE);
    RunUntil([this] { return !Process().SwingPending; });
    EXPECT_EQ(Files(TakePlayed("Skills/")), std::vector<std::string>{"Skills/Failed.ogg"});
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr);
    EXPECT_TRUE(Data().SkillSlots[2].Charging);
    EXPECT_FALSE(ball.EffectPannel.SuperElastic);

    // One that hits gives the skill to the ball.
    WaitForLock();
    // At (11, 1) the ball is beside the player, so this swing hits.
    HoldBall(11, 1);
    Tap(WbKeys::D2);
    Tap(WbKeys::SPACE);
    RunUntil([this] { return !Process().SwingPending; });
    // The hit gives the ball the effect of the Immateriality slot that D2 selected.
    EXPECT_TRUE(ball.EffectPannel.Immaterial);
    EXPECT_EQ(Process().SelectedSkillSlot, nullptr);
    EXPECT_TRUE(Data().SkillSlots[1].Charging);
    EXPECT_EQ(Points().IdleSwings, 0);
}

TEST_F(SessionProcessTest, ABallLeapStartsOnlyWithinItsRangeAndLocksForItsFlight) {
    struct Case {
        int32_t Level;
        bool Leaps;
    };
    // Level 2 cannot reach a ball ten rows up; level 3 can.
    for (Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.Level);
        Data().BallLeap.Unlocked = true;
        Data().BallLeap.Level = c.Level;
        Data().SkillSlots[0].SkillName = Names::BallLeap;
        BeginRunning();
        Throw();
        HoldBall(11, 10);
        Tap(WbKeys::D1);
        TakePlayed();
        Tap(WbKeys::SPACE);
        // Only skill sounds are kept; the last one tells whether the leap began.
        auto played = Files(TakePlayed("Skills/"));
        ASSERT_FALSE(played.empty());
        EXPECT_TRUE(Data().SkillSlots[0].Charging) << "the slot recharges whatever follows";
        if (!c.Leaps) {
            EXPECT_EQ(played.back(), "Skills/Failed.ogg");
            EXPECT_EQ(Process().LeapState, 0);
            Screen->finish();
            continue;
        }
        EXPECT_EQ(played.back(), "Skills/BallLeap.ogg");
        EXPECT_EQ(Process().LeapState, 1);
        // The leap locks actions for 1850 ms from its start.
        EXPECT_EQ(Process().ActionLock, 1850);
        EXPECT_EQ(Data().Stats.TotalSkillsUsed.Value, 1);
        // State 2 is reached near the ball, within two rows of row 10, and brings a whoosh.
        RunUntil([this] { return Process().LeapState == 2; });
        EXPECT_LE(std::abs(Process().PlayerY - 10), 2);
        EXPECT_FALSE(TakePlayed("Player/BatWhoosh").empty());
        RunUntil([this] { return Process().LeapState == 0; });
        // When the flight ends, the swing is still pending and the player is falling (JumpState
        // 2), then lands on row 0 with the landing sound.
        EXPECT_TRUE(Process().SwingPending);
        EXPECT_EQ(Process().JumpState, 2);
        RunUntil([this] { return Process().JumpState == 0; });
        EXPECT_EQ(Process().PlayerY, 0);
        EXPECT_EQ(Files(TakePlayed("Player/Land")), std::vector<std::string>{"Player/Land.ogg"});
        Screen->finish();
    }
}

TEST_F(SessionProcessTest, ALeapTowardABallBeyondAWallKeepsThePlayerInTheRoomAndTheWallHolds) {
    struct Case {
        const char* Name;
        int32_t Wall;
        int32_t BallX;
        WbKeys Toward;
    };
    // A bounce off an object in an outer column can leave a ball one column beyond the wall for a step.
    const Case cases[] = {{"left", 0, -1, WbKeys::LEFT}, {"right", 20, 21, WbKeys::RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Data().BallLeap.Unlocked = true;
        Data().BallLeap.Level = 3;
        Data().SkillSlots[0].SkillName = Names::BallLeap;
        BeginRunning();
        // The player starts on the wall column, with the ball one column beyond it.
        Process().PlayerX = c.Wall;
        Throw();
        HoldBall(c.BallX, 8);
        Tap(WbKeys::D1);
        Tap(WbKeys::SPACE);
        ASSERT_EQ(Process().LeapState, 1);
        int32_t lowest = c.Wall;
        int32_t highest = c.Wall;
        // Every frame of the leap and the fall records the player's column, which must never leave
        // the wall.
        RunUntil([&] {
            lowest = std::min(lowest, Process().PlayerX);
            highest = std::max(highest, Process().PlayerX);
            return Process().LeapState == 0 && Process().JumpState == 0;
        });
        EXPECT_EQ(lowest, c.Wall);
        EXPECT_EQ(highest, c.Wall);

        WaitForLock();
        // Kept to show later that bumps add no steps.
        double steps = Data().Stats.StepsMade.Value;
        TakePlayed();
        Down(c.Toward);
        // 350 ms against the wall gives at least three bumps at 100 ms each, all on the wall
        // column.
        RunFor(350);
        Up(c.Toward);
        Frame();
        EXPECT_EQ(Process().PlayerX, c.Wall);
        auto bumps = TakePlayed("Player/");
        EXPECT_GE(bumps.size(), 3u);
        for (const auto& bump : bumps) {
            EXPECT_EQ(bump.File, "Player/Wall.ogg");
            EXPECT_EQ(bump.X, c.Wall);
        }
        EXPECT_EQ(Data().Stats.StepsMade.Value, steps);
        Screen->finish();
    }
}

TEST_F(SessionProcessTest, TheViewsMoveTheListenersAndTheChecksSpeak) {
    BeginRunning();
    Process().BallsInHand = 0;
    TakePlayed();
    // V turns the character view on; in it the listeners follow the player.
    Tap(WbKeys::V);
    EXPECT_TRUE(Process().CharacterView);
    EXPECT_EQ(Files(TakePlayed("Game/")), std::vector<std::string>{"Game/CharacterViewOn.ogg"});
    Tap(WbKeys::RIGHT);
    EXPECT_EQ(Globals::WorldSounds()->ListenerX(), 11) << "the listener follows the steps";
    EXPECT_EQ(Globals::ObjectSounds()->ListenerX(), 11);
    // The position check sounds from whichever of the player and the middle the listener is not
    // at.
    Tap(WbKeys::C);
    auto check = TakePlayed("Player/PositionCheck");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].X, 10) << "the middle heard from the player";
    Tap(WbKeys::V);
    EXPECT_EQ(Globals::WorldSounds()->ListenerX(), 10);
    Tap(WbKeys::C);
    check = TakePlayed("Player/PositionCheck");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].X, 11) << "the player heard from the middle";

    Down(WbKeys::G);
    Frames(3);
    EXPECT_FALSE(Process().BallView) << "no ball in flight";
    Up(WbKeys::G);
    Frame();
    // Once a ball is in flight, holding G starts the ball view with a ceiling loop and the
    // ball-view pan step 12.
    Process().BallsInHand = 1;
    Throw();
    Down(WbKeys::G);
    Frames(2);
    EXPECT_TRUE(Process().BallView);
    ASSERT_NE(Process().CeilingLoopSlot, nullptr);
    EXPECT_EQ(Process().CeilingLoopSlot->Pitch(), 150);
    EXPECT_EQ(Process().CeilingLoopSlot->RightRange(), 21);
    EXPECT_EQ(Globals::WorldSounds()->PanStep(), 12);
    Frames(3);
    const Ball& ball = *Process().Grid->Balls.front();
    // While the view lasts, the world listener sits on the ball.
    EXPECT_EQ(Globals::WorldSounds()->ListenerX(), ball.X);
    EXPECT_EQ(Globals::WorldSounds()->ListenerY(), ball.Y);
    Up(WbKeys::G);
    Frames(2);
    // Releasing G ends the view and frees the loop. It brings back the normal pan step 9.5 and
    // puts the listener at the middle, since the character view is off.
    EXPECT_FALSE(Process().BallView);
    EXPECT_EQ(Process().CeilingLoopSlot, nullptr);
    EXPECT_EQ(Globals::WorldSounds()->PanStep(), 9.5f);
    EXPECT_EQ(Globals::WorldSounds()->ListenerX(), 10);
    EXPECT_EQ(Globals::WorldSounds()->ListenerY(), 0);

    TakeTexts();
    Points().Points = 1234;
    // P speaks the points and T the seconds left.
    Tap(WbKeys::P);
    Tap(WbKeys::T);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"1234 points", std::to_string(Process().TimeLeft) + " seconds left"}));
}

TEST_F(SessionProcessTest, EverySecondCostsTheHeldBallAndCountsDownTheLastTenSeconds) {
    BeginRunning();
    Points().Points = 0;
    // From 300 to 295 the held ball is fined 1, 2, 4, 8 and 16, doubling each second: 31 points in
    // all.
    RunUntil([this] { return Process().TimeLeft == 295; });
    EXPECT_EQ(Points().Points, -(1 + 2 + 4 + 8 + 16)) << "holding the ball for 5 fined seconds";
    Throw();
    // Floor bounces and standing cost points from now on; keep far from losing.
    Points().Points = 10000;
    // Twelve seconds left, so the whole countdown from 10 falls inside the run.
    Process().TimeLeft = 12;
    TakePlayed();
    RunUntil([this] { return Process().Ended != GameProcessClass::Running; });
    EXPECT_EQ(Process().Ended, GameProcessClass::TimeRanOut);
    EXPECT_EQ(Process().TimeLeft, 0);
    auto counts = TakePlayed("Game/EndGameCount");
    EXPECT_EQ(counts.size(), 10u) << "at 10 down to 1";
    // Countdown sounds come a second apart, within a frame.
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_NEAR(counts[i].At - counts[i - 1].At, 1000, FrameMs + 0.01);
}

// Saves that were edited by hand reach the session only through the load repair, but the clock
// itself never overflows and a session whose time is already used up still ends.
TEST_F(SessionProcessTest, AnAuraLevelAtTheIntLimitGivesTheLongestClockWithoutOverflow) {
    // Five seconds per level at this level would pass the int32 range, so the clock stops at its
    // largest value.
    Data().TimeAuraLevel = std::numeric_limits<int32_t>::max();
    BeginRunning();
    EXPECT_EQ(Process().TimeLeft, std::numeric_limits<int32_t>::max());
}

TEST_F(SessionProcessTest, ASessionWhoseTimeIsUsedUpEndsAtItsNextTick) {
    // Level -60 takes away all 300 seconds, so the session starts at 0.
    Data().TimeAuraLevel = -60;
    BeginRunning();
    // Plenty of points, so no fine can end the session as lost first.
    Points().Points = 10000;
    EXPECT_EQ(Process().TimeLeft, 0);
    RunUntil([this] { return Process().Ended != GameProcessClass::Running; }, 3000);
    EXPECT_EQ(Process().Ended, GameProcessClass::TimeRanOut);
    // The tick takes the clock below zero, to -1, and ends the session there.
    EXPECT_EQ(Process().TimeLeft, -1);
}

TEST_F(SessionProcessTest, StandingStillIsFinedFromTheTenthSecond) {
    BeginRunning();
    Process().BallsInHand = 0;
    int32_t start = Points().Points;
    // Nine standing seconds cost nothing yet but play the standing warning; the tenth costs 50.
    RunUntil([this] { return Points().StandingSeconds == 9; });
    EXPECT_EQ(Points().Points, start);
    EXPECT_EQ(Files(TakePlayed("Game/Fine")), std::vector<std::string>{"Game/FineStanding.ogg"});
    RunUntil([this] { return Points().StandingSeconds == 10; });
    EXPECT_EQ(Points().Points, start - 50);
}

TEST_F(SessionProcessTest, PointsBelowMinus999EndTheSessionAsLostInTheSameFrame) {
    BeginRunning();
    Process().BallsInHand = 0;
    // -999 still runs; one point less, -1000, ends the session as lost within the next frame, and
    // the screen moves to its ending phase.
    Points().Points = -999;
    Frame();
    EXPECT_EQ(Process().Ended, GameProcessClass::Running);
    Points().AddPoints(-1);
    Frame();
    EXPECT_EQ(Screen->Process->Ended, GameProcessClass::Lost);
    EXPECT_EQ(Screen->Phase, GameScreenClass::Ending);
}

TEST_F(SessionProcessTest, PracticeScoresNothingFinesNothingCountsNothingAndNeverRunsOut) {
    BeginRunning(GameMode::Practice);
    // A step and 15 seconds of holding the ball: in practice none of it is counted or fined.
    Tap(WbKeys::LEFT);
    RunFor(15000);
    EXPECT_EQ(Process().Ended, GameProcessClass::Running) << "holding the ball costs nothing";
    EXPECT_EQ(Points().Points, 0);
    EXPECT_EQ(Process().TimeLeft, 300);
    EXPECT_EQ(Data().Stats.StepsMade.Value, 0);
    EXPECT_EQ(Data().Stats.TotalGamingTime.Value, 0);
    Tap(WbKeys::T);
    Tap(WbKeys::P);
    EXPECT_TRUE(TakeTexts().empty()) << "no time or points to tell";

    // The cue plays while a bounced ball is within 3 cells.
    Throw();
    // (12, 2) is two columns and two rows from the player, inside the cue's three cells.
    Ball& ball = HoldBall(12, 2);
    TakePlayed();
    Frame();
    EXPECT_EQ(Process().PracticeCueSlot, nullptr) << "not bounced yet";
    // Marking a floor bounce starts the cue in the next frame.
    ball.FloorBounces = 1;
    Frame();
    ASSERT_NE(Process().PracticeCueSlot, nullptr);
    auto cue = TakePlayed("Game/PracticeBallHit");
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_TRUE(cue[0].Looping);
    EXPECT_FALSE(cue[0].Positional);
    Frames(5);
    EXPECT_TRUE(TakePlayed("Game/PracticeBallHit").empty()) << "started once";
    // Column 14 is four away, so the cue stops and its slot is released.
    ball.X = 14;
    Frame();
    EXPECT_EQ(Process().PracticeCueSlot, nullptr);
}

TEST_F(SessionProcessTest, ThePracticeKeysRechargeTheSlotsAndOpenTheSkillLevelFormOnlyInPractice) {
    // Each key is tried once in a normal session and once in a practice session.
    for (const GameMode* mode : {&GameMode::Normal, &GameMode::Practice}) {
        bool practice = mode == &GameMode::Practice;
        SCOPED_TRACE(practice ? "practice" : "normal");
        BeginRunning(*mode);
        Process().BallsInHand = 0;
        // Slot 4 is set to charging so F1 has something to recharge.
        Data().SkillSlots[4].Charging = true;
        Data().SkillSlots[4].ChargeTime = 100;
        TakePlayed();
        TakeTexts();
        Tap(WbKeys::F1);
        EXPECT_EQ(Data().SkillSlots[4].Charging, !practice);
        EXPECT_EQ(TakeTexts(), practice ? std::vector<std::string>{"skills recharged"} : std::vector<std::string>{});
        Tap(WbKeys::F1);
        EXPECT_TRUE(TakeTexts().empty()) << "nothing to recharge";
        Tap(WbKeys::F2);
        ASSERT_EQ(SkillForms.size(), practice ? 1u : 0u);
        // In practice F2 opens the form over the session and pauses points and the tick without a
        // pause sound; closing the form resumes both.
        if (practice) {
            EXPECT_EQ(TheGame->Screens.Top(), SkillForms[0]);
            EXPECT_EQ(FormProcess, &Process());
            EXPECT_TRUE(Points().Paused);
            EXPECT_TRUE(Process().TickTimer.Paused);
            EXPECT_TRUE(TakePlayed("Menu/Pause").empty()) << "the form pauses silently";
            TheGame->Screens.Pop();
            SkillForms[0]->Close();
            EXPECT_FALSE(Points().Paused);
            EXPECT_FALSE(Process().TickTimer.Paused);
        }
        Screen->finish();
    }
}

TEST_F(SessionProcessTest, TheMapPausesTheSessionWithItsOwnSoundsAndResumesIt) {
    BeginRunning();
    Process().BallsInHand = 0;
    TakePlayed();
    Tap(WbKeys::M);
    ASSERT_EQ(ObjectMaps.size(), 1u);
    EXPECT_EQ(TheGame->Screens.Top(), ObjectMaps[0]);
    // The map's SecondsLeft equals the number of occupied cells.
    EXPECT_EQ(ObjectMaps[0]->SecondsLeft, static_cast<int32_t>(Process().Grid->OccupiedCells.size()));
    EXPECT_EQ(Files(TakePlayed("Menu/")), std::vector<std::string>{}) << "no pause sound";
    int32_t timeLeft = Process().TimeLeft;
    // Three seconds under the map leave the clock as it was.
    RunFor(3000);
    EXPECT_EQ(Process().TimeLeft, timeLeft) << "the screen below the map is not updated";
    TheGame->Screens.Pop();
    ObjectMaps[0]->Close();
    EXPECT_FALSE(Points().Paused);
    // 1100 ms is long enough for one tick after the map closes.
    RunFor(1100);
    EXPECT_LT(Process().TimeLeft, timeLeft) << "the clock runs again";
}

TEST_F(SessionProcessTest, TheSessionKeysFollowAKeyConfigurationRebuiltDuringAPause) {
    BeginRunning();
    Process().BallsInHand = 0;
    Tap(WbKeys::ESCAPE);
    ASSERT_EQ(PauseMenus.size(), 1u);
    // The key configuration is rebuilt while the pause menu is open.
    DataStorage::CreateDefaultKeyConfig();
    TheGame->Screens.Pop();
    // The menu is popped and the session resumed directly.
    Process().continueGame();
    Frame();
    Tap(WbKeys::RIGHT);
    EXPECT_EQ(Process().PlayerX, 11);
    Screen->finish();
    // The check reads the rebuilt configuration, so it covers the actions the session took up
    // after the pause.
    const auto& actions = DataStorage::KeyMaps->GetBlock(DataStorage::SessionKeysBlock).KeyActions();
    for (const auto& [name, action] : actions) EXPECT_EQ(action->Pressed.Count(), 0u) << name;
}

}  // namespace
}  // namespace vantorel::testing
