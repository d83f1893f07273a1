/*
 * Unit tests of the ball's movement, bounces, bat hits, loop sound and skill effects, run inside a
 * WorldTestRoom that collects the sounds heard, the slots destroyed, the options and the saved
 * statistics for the cases to read back. Most cases build their ball through the fixture's Throw,
 * which empties the world's slots and the heard list, so a case sees only the sounds of its own
 * steps. Steps are forced by setting one clock's elapsed time to 10 000 ms and the other's to 0
 * before Update, which separates a vertical move from a horizontal one. Random draws are checked
 * either as sets of outcomes over 60 tries or exactly through ScriptedRandom.
 */
#include "game/world/Ball.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ScriptedRandom.h"
#include "WorldTestRoom.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {
namespace {

using testing::WorldTestRoom;
using wembric::testing::ScriptedRandom;

class BallTest : public ::testing::Test {
protected:
    // Returns a ball at cell (x, y). The vertical speed is passed before the horizontal one, the
    // reverse of the cell coordinates. Clearing the heard list after construction drops the new
    // ball's loop sound, which every later check would otherwise have to skip.
    std::unique_ptr<Ball> Throw(int32_t x, int32_t y, int32_t vertical, int32_t horizontal,
                                const std::optional<SkillEffect>& effect = std::nullopt) {
        // Balls of earlier cases leave their loops behind; the room's end clears them the same way.
        Globals::WorldSounds()->DestroyAllSlots();
        auto ball = std::make_unique<Ball>(x, y, vertical, horizontal, grid, effect);
        room.ClearHeard();
        return ball;
    }

    // One update in which only the vertical clock is due.
    static void StepVertically(Ball& ball) {
        // 10 000 ms is far beyond every interval the tests pin (the largest is 113 ms), so the
        // vertical clock is due, while 0 keeps the horizontal one from stepping in the same
        // update.
        ball.VerticalTimer.ElapsedMilliseconds = 10'000;
        ball.HorizontalTimer.ElapsedMilliseconds = 0;
        ball.Update();
    }

    // One update in which only the horizontal clock is due.
    static void StepHorizontally(Ball& ball) {
        ball.VerticalTimer.ElapsedMilliseconds = 0;
        ball.HorizontalTimer.ElapsedMilliseconds = 10'000;
        ball.Update();
    }

    // Collects what the ball plays and changes; the cases read Heard, DestroyedSlots, Options()
    // and Data() from it.
    WorldTestRoom room;
    // Grid handed to each ball; no case places objects in it, so object bounces are driven by
    // calling BounceOffObject directly.
    GameObjectGrid grid;
};

// Row 4 gives the pitch 4 × 2.8 + 60 = 71.2. The smoothed pitch starts at that target instead of
// easing toward it from elsewhere.
TEST_F(BallTest, ANewBallLoopsItsSoundAtItsCellWithThePitchOfItsRow) {
    room.Options().BallLoopSound = "BallLoop2.ogg";
    Ball ball(10, 4, 5, 2, grid, std::nullopt);
    ASSERT_EQ(room.Heard.size(), 1U);
    const auto& loop = room.Heard.front();
    EXPECT_EQ(loop.Manager, "world");
    EXPECT_EQ(loop.File, "Ball/BallLoop2.ogg");
    EXPECT_TRUE(loop.Looping && loop.Positional);
    EXPECT_EQ(loop.X, 10);
    EXPECT_EQ(loop.Y, 4);
    EXPECT_FLOAT_EQ(loop.Pitch, 4 * 2.8F + 60);
    EXPECT_FLOAT_EQ(ball.SmoothedPitch, loop.Pitch);
    EXPECT_EQ(ball.LoopSoundName, "BallLoop2.ogg");
    EXPECT_EQ(ball.FloorBounces, 0);
}

struct IntervalCase {
    int32_t Vertical;
    int32_t Horizontal;
    int32_t VerticalInterval;
    int32_t HorizontalInterval;
};

// The intervals are read after one Update. For example, vertical speed 10 gives 70 ms and
// horizontal speed 5 gives 85 ms, while a horizontal speed of 0 on a fresh ball leaves the
// interval at 0.
TEST_F(BallTest, StepIntervalsShrinkAsTheSpeedsGrow) {
    const IntervalCase cases[] = {
        {10, 5, 70, 85}, {29, -3, 15, 99}, {-17, 16, 15, 15}, {-1, -1, 95, 113}, {0, 0, 100, 0},
    };
    for (const auto& c : cases) {
        auto ball = Throw(10, 10, c.Vertical, c.Horizontal);
        ball->Update();
        EXPECT_EQ(ball->VerticalInterval, c.VerticalInterval) << c.Vertical;
        EXPECT_EQ(ball->HorizontalInterval, c.HorizontalInterval) << c.Horizontal;
    }
    // A ball that stops moving sideways keeps the interval it had.
    auto ball = Throw(10, 10, 5, 5);
    ball->Update();
    // Dropping the speed to 0 after a first update must leave the 85 ms already computed rather
    // than set it back to 0.
    ball->HorizontalSpeed = 0;
    ball->Update();
    EXPECT_EQ(ball->HorizontalInterval, 85);
}

struct TimingCase {
    int32_t Vertical;
    int32_t Horizontal;
    // The 1-ms frame in which each clock first steps.
    int FirstVerticalStep;
    int FirstHorizontalStep;
};

// These line up with the intervals above: a vertical interval of 70 first steps in frame 71, and a
// horizontal interval of 85 steps in frame 85. The loop ends once both clocks have stepped or
// after 200 frames, so a clock that never steps reports 0.
TEST_F(BallTest, EachClockStepsOnceItsIntervalHasPassed) {
    // The vertical step needs more than its interval, the horizontal one at least its interval.
    const TimingCase cases[] = {{10, 5, 71, 85}, {-1, -10, 96, 50}, {29, 16, 16, 15}};
    for (const auto& c : cases) {
        auto ball = Throw(10, 20, c.Vertical, c.Horizontal);
        int verticalStep = 0;
        int horizontalStep = 0;
        for (int frame = 1; frame <= 200 && (verticalStep == 0 || horizontalStep == 0); ++frame) {
            int32_t x = ball->X;
            int32_t y = ball->Y;
            WorldTestRoom::Elapse(1);
            ball->Update();
            if (verticalStep == 0 && ball->Y != y) {
                verticalStep = frame;
                // A step moves exactly one cell in the direction of the speed's sign, whatever its
                // size.
                EXPECT_EQ(ball->Y - y, c.Vertical > 0 ? 1 : -1);
            }
            if (horizontalStep == 0 && ball->X != x) {
                horizontalStep = frame;
                EXPECT_EQ(ball->X - x, c.Horizontal > 0 ? 1 : -1);
            }
        }
        EXPECT_EQ(verticalStep, c.FirstVerticalStep) << c.Vertical;
        EXPECT_EQ(horizontalStep, c.FirstHorizontalStep) << c.Horizontal;
    }
}

// Starting from row 4 at speed 3, each vertical step moves one row and takes one unit off the
// speed: row 5 at 2, row 6 at 1, row 7 at 0. The step taken at speed 0 already goes down, to row
// 6, so the path is symmetric.
TEST_F(BallTest, GravityTakesOneUnitOfSpeedPerRow) {
    auto ball = Throw(10, 4, 3, 1);
    std::vector<int32_t> rows;
    std::vector<int32_t> speeds;
    for (int step = 0; step < 6; ++step) {
        StepVertically(*ball);
        rows.push_back(ball->Y);
        speeds.push_back(ball->VerticalSpeed);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{5, 6, 7, 6, 5, 4}));
    EXPECT_EQ(speeds, (std::vector<int32_t>{2, 1, 0, -1, -2, -3}));
}

// A ball falling at -2 changes its side speed by 0 or 1 away from zero. From 0 the direction is
// drawn as well, so every value from -2 to 2 appears. Sixty tries make each possible outcome
// practically certain to show up.
TEST_F(BallTest, FallingDriftsTheHorizontalSpeedAway) {
    struct DriftCase {
        int32_t Start;
        std::set<int32_t> Outcomes;
    };
    const DriftCase cases[] = {{-3, {-4, -3}}, {3, {3, 4}}, {0, {-2, -1, 0, 1, 2}}};
    for (const auto& c : cases) {
        std::set<int32_t> outcomes;
        for (int tries = 0; tries < 60; ++tries) {
            auto ball = Throw(10, 30, -2, c.Start);
            StepVertically(*ball);
            outcomes.insert(ball->HorizontalSpeed);
        }
        EXPECT_EQ(outcomes, c.Outcomes) << c.Start;
    }
}

struct FloorCase {
    int32_t Falling;
    bool SuperElastic;
    int32_t Rising;
};

// The rising speed is about a third of the falling speed, rounded: 13 gives 4 and 20 gives 7. A
// fall of 2 is raised to 4. A fall of 40 would give 13 but is capped at 12 unless the ball is
// super-elastic.
TEST_F(BallTest, TheFloorReturnsAThirdOfTheSpeedBetweenFourAndTwelve) {
    const FloorCase cases[] = {{-13, false, 4}, {-40, false, 12}, {-40, true, 13}, {-2, false, 4}, {-20, false, 7}};
    for (const auto& c : cases) {
        Globals::PointCounter().Reset();
        auto ball = Throw(7, 0, c.Falling, 0);
        // Starting from two earlier bounces shows that a floor bounce adds one to the count
        // instead of setting it to 1.
        ball->FloorBounces = 2;
        ball->EffectPannel.SuperElastic = c.SuperElastic;
        StepVertically(*ball);
        EXPECT_EQ(ball->Y, 0);
        EXPECT_EQ(ball->VerticalSpeed, c.Rising) << c.Falling;
        EXPECT_EQ(ball->FloorBounces, 3);
        // The counter is reset at the top of each case, so FloorCount reflects only this bounce.
        EXPECT_EQ(Globals::PointCounter().FloorCount, 1);
        auto bounces = room.Sounds("Ball/BallBounce");
        ASSERT_EQ(bounces.size(), 1U);
        // Heard on the row below the floor.
        EXPECT_EQ(bounces[0].Y, -1);
        EXPECT_EQ(bounces[0].X, 7);
    }
}

// Row 50 is the top row, and the ball stays on it. A rising speed of 20 turns into -14, 41 into
// -30, and 1 into 0 rather than a negative speed. The bonus cue is not positional.
TEST_F(BallTest, TheCeilingScoresAndSendsTheBallDown) {
    struct CeilingCase {
        int32_t Rising;
        int32_t Falling;
    };
    for (const auto& c : {CeilingCase{1, 0}, CeilingCase{20, -14}, CeilingCase{41, -30}}) {
        auto ball = Throw(3, 50, c.Rising, 0);
        int32_t points = Globals::PointCounter().Points;
        StepVertically(*ball);
        EXPECT_EQ(ball->Y, 50);
        EXPECT_EQ(ball->VerticalSpeed, c.Falling) << c.Rising;
        EXPECT_GT(Globals::PointCounter().Points, points);
        auto cues = room.Sounds("Bonuses/Bonus2.ogg");
        ASSERT_EQ(cues.size(), 1U);
        EXPECT_FALSE(cues[0].Positional);
    }
    // A ball at speed 0 on the top row falls on its next step.
    auto ball = Throw(3, 50, 1, 0);
    StepVertically(*ball);
    StepVertically(*ball);
    EXPECT_EQ(ball->Y, 49);
}

struct WallCase {
    int32_t X;
    int32_t Horizontal;
    int32_t Vertical;
    int32_t NewX;
    int32_t NewHorizontal;
    int32_t NewVertical;
};

// Columns 0 and 19 are the walls. The ball stays in its column, its side speed comes back with the
// opposite sign and its vertical speed turns too, for example 9 to -6 and -30 to 18. A side speed
// of 1 comes back as 4, and a vertical speed of 0 stays 0.
TEST_F(BallTest, WallsSendTheBallBackAndTurnItsVerticalCourse) {
    const WallCase cases[] = {
        {19, 5, 9, 19, -4, -6},     {0, -5, -10, 0, 4, 6},      {0, -30, 20, 0, 11, -14},
        {19, 31, -30, 19, -15, 18}, {19, 1, 0, 19, -4, 0},
    };
    for (const auto& c : cases) {
        auto ball = Throw(c.X, 25, c.Vertical, c.Horizontal);
        StepHorizontally(*ball);
        EXPECT_EQ(ball->X, c.NewX);
        EXPECT_EQ(ball->HorizontalSpeed, c.NewHorizontal) << c.X << " " << c.Horizontal << " " << c.Vertical;
        EXPECT_EQ(ball->VerticalSpeed, c.NewVertical) << c.X << " " << c.Horizontal << " " << c.Vertical;
        auto bounces = room.Sounds("Ball/BallBounce");
        ASSERT_EQ(bounces.size(), 1U);
        EXPECT_EQ(bounces[0].X, c.NewX);
        EXPECT_EQ(bounces[0].Y, 25);
    }
    // Away from the walls a step moves one column and the speed loses 0 or 1.
    auto ball = Throw(10, 25, 0, -6);
    StepHorizontally(*ball);
    EXPECT_EQ(ball->X, 9);
    EXPECT_TRUE(ball->HorizontalSpeed == -6 || ball->HorizontalSpeed == -5);
    EXPECT_TRUE(room.Files("Ball/BallBounce").empty());
}

struct ObjectBounceCase {
    int32_t Horizontal;
    int32_t Vertical;
    bool SuperElastic;
    int32_t Impact;
    int32_t Dx;
    int32_t Dy;
    int32_t NewHorizontal;
    int32_t NewVertical;
};

// The impact is the sum of the two speeds' magnitudes: 5 and 10 give 15, and -13 and 30 give 43.
// The ball steps one cell back against each speed, from (10, 20) to (9, 19) when both are
// positive, yet the bounce is heard at the cell it hit. Super-elasticity sends more speed back: 5
// and 10 return as -6 and -18 instead of -3 and -6.
TEST_F(BallTest, ObjectsTurnTheBallBackAndTakeTheImpactOfItsSpeeds) {
    const ObjectBounceCase cases[] = {
        {5, 10, false, 15, -1, -1, -3, -6},
        {-2, 3, false, 5, 1, -1, 3, -5},
        {-13, 30, false, 43, 1, -1, 10, -20},
        {5, 10, true, 15, -1, -1, -6, -18},
        {20, 30, true, 50, -1, -1, -30, -60},
    };
    for (const auto& c : cases) {
        auto ball = Throw(10, 20, c.Vertical, c.Horizontal);
        ball->EffectPannel.SuperElastic = c.SuperElastic;
        EXPECT_EQ(ball->BounceOffObject(), c.Impact);
        EXPECT_EQ(ball->X, 10 + c.Dx);
        EXPECT_EQ(ball->Y, 20 + c.Dy);
        EXPECT_EQ(ball->HorizontalSpeed, c.NewHorizontal) << c.Horizontal << " " << c.Vertical;
        EXPECT_EQ(ball->VerticalSpeed, c.NewVertical) << c.Horizontal << " " << c.Vertical;
        auto bounces = room.Sounds("Ball/BallBounce");
        ASSERT_EQ(bounces.size(), 1U);
        EXPECT_EQ(bounces[0].X, 10);
        EXPECT_EQ(bounces[0].Y, 20);
    }
}

// A ball falling at -12 with side speed 10 has an impact of 22, rises one row to 21, and comes
// back with side speed -7. Its vertical speed is 9, 10 or 11, depending on the extra drawn.
TEST_F(BallTest, AFallingBallBouncesUpWithARandomExtra) {
    std::set<int32_t> speeds;
    for (int tries = 0; tries < 60; ++tries) {
        auto ball = Throw(10, 20, -12, 10);
        EXPECT_EQ(ball->BounceOffObject(), 22);
        EXPECT_EQ(ball->Y, 21);
        EXPECT_EQ(ball->HorizontalSpeed, -7);
        speeds.insert(ball->VerticalSpeed);
        // Slow falls still rise with at least 5.
        auto slow = Throw(10, 20, -1, 10);
        slow->BounceOffObject();
        EXPECT_EQ(slow->VerticalSpeed, 5);
    }
    EXPECT_EQ(speeds, (std::set<int32_t>{9, 10, 11}));
}

// With no side speed the ball moves -1, 0 or +1 columns and takes three times that step as its new
// side speed.
TEST_F(BallTest, ABallWithoutSideSpeedGoesEitherWayOrStays) {
    std::set<int32_t> outcomes;
    for (int tries = 0; tries < 60; ++tries) {
        auto ball = Throw(10, 20, 6, 0);
        ball->BounceOffObject();
        EXPECT_EQ(ball->HorizontalSpeed, 3 * (ball->X - 10));
        outcomes.insert(ball->X - 10);
    }
    EXPECT_EQ(outcomes, (std::set<int32_t>{-1, 0, 1}));
}

// ScriptedRandom hands out Values in order and records each range asked for, and Left() of 0 shows
// that every scripted value was used. The sound's number is drawn from 1 to 4: the left wall's
// second value, 3, picks BallBounce3.ogg.
TEST_F(BallTest, EachBounceDrawsInTheOrderOfItsRules) {
    using Range = ScriptedRandom::Range;
    enum class Bounce { Wall, Floor, Object };
    struct Case {
        const char* Name;
        Bounce Kind;
        int32_t X, Y, Vertical, Horizontal;
        std::vector<int32_t> Values;
        std::vector<Range> Asked;
        int32_t NewX, NewY, NewVertical, NewHorizontal;
        const char* Sound;
    };
    // Floor, drifting: direction -1 and drift 1 give side speed -2. Object, falling straight:
    // drawing 2 from 0..2 moves the ball one column right, to 11, with side speed 3.
    const Case cases[] = {
        // The step's loss of speed, then the wall's sound.
        {"left wall", Bounce::Wall, 0, 20, 3, -2, {1, 3}, {{0, 1}, {1, 4}}, 0, 20, -2, 4, "Ball/BallBounce3.ogg"},
        {"right wall", Bounce::Wall, 19, 20, -5, 6, {0, 1}, {{0, 1}, {1, 4}}, 19, 20, 3, -4, "Ball/BallBounce1.ogg"},
        // A falling ball without side speed first draws a direction, then its drift, then the sound.
        {"floor, drifting", Bounce::Floor, 5, 0, -7, 0, {-1, 1, 4}, {{-1, 1}, {0, 1}, {1, 4}}, 5, 0, 4, -2,
         "Ball/BallBounce4.ogg"},
        {"floor, straight", Bounce::Floor, 5, 0, -7, 0, {0, 2}, {{-1, 1}, {1, 4}}, 5, 0, 4, 0, "Ball/BallBounce2.ogg"},
        {"floor, moving", Bounce::Floor, 5, 0, -13, 3, {1, 2}, {{0, 1}, {1, 4}}, 5, 0, 4, 4, "Ball/BallBounce2.ogg"},
        // The object's sound, the extra of a falling ball, then the side of a ball without side speed.
        {"object, falling straight", Bounce::Object, 10, 20, -6, 0, {2, 3, 2}, {{1, 4}, {1, 3}, {0, 2}}, 11, 21, 7, 3,
         "Ball/BallBounce2.ogg"},
        {"object, falling sideways", Bounce::Object, 10, 20, -6, -4, {3, 1}, {{1, 4}, {1, 3}}, 11, 21, 5, 3,
         "Ball/BallBounce3.ogg"},
        {"object, rising", Bounce::Object, 10, 20, 5, 4, {4}, {{1, 4}}, 9, 19, -5, -3, "Ball/BallBounce4.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ball = Throw(c.X, c.Y, c.Vertical, c.Horizontal);
        {
            // The script's scope covers only the bounce itself, not the checks that follow it.
            ScriptedRandom scripted(c.Values);
            if (c.Kind == Bounce::Wall) StepHorizontally(*ball);
            if (c.Kind == Bounce::Floor) StepVertically(*ball);
            if (c.Kind == Bounce::Object) ball->BounceOffObject();
            EXPECT_EQ(scripted.Asked(), c.Asked);
            EXPECT_EQ(scripted.Left(), 0u);
        }
        EXPECT_EQ(ball->X, c.NewX);
        EXPECT_EQ(ball->Y, c.NewY);
        EXPECT_EQ(ball->VerticalSpeed, c.NewVertical);
        EXPECT_EQ(ball->HorizontalSpeed, c.NewHorizontal);
        EXPECT_EQ(room.Files("Ball/BallBounce"), std::vector<std::string>{c.Sound});
    }
}

// A destructive ball reports -1 yet still steps back one row, from 20 to 19 at rising speed 6.
TEST_F(BallTest, DestructiveAndImmaterialBallsReportMinusOne) {
    auto magnetic = Throw(10, 20, 6, 4);
    magnetic->EffectPannel.StartDestructive(3);
    EXPECT_EQ(magnetic->BounceOffObject(), -1);
    EXPECT_EQ(magnetic->Y, 19);
    auto immaterial = Throw(10, 20, 6, 4);
    immaterial->EffectPannel.StartImmateriality(3);
    EXPECT_EQ(immaterial->BounceOffObject(), -1);
    // It keeps its course through the object.
    EXPECT_EQ(immaterial->X, 10);
    EXPECT_EQ(immaterial->Y, 20);
    EXPECT_EQ(immaterial->VerticalSpeed, 6);
    EXPECT_EQ(immaterial->HorizontalSpeed, 4);
}

// The first factor multiplies the side speed and the second the vertical one. Positive results are
// capped at 40 and 50: 20 × 3 = 60 becomes 40 and 15 × 4 = 60 becomes 50, while -15 × 4 stays -60.
TEST_F(BallTest, MultiplyingCapsOnlyPositiveSpeeds) {
    struct Case {
        int32_t H, V, A, B, NewH, NewV;
    };
    for (const auto& c : {Case{12, 15, 3, 4, 36, 50}, Case{-12, -15, 3, 4, -36, -60}, Case{20, 20, 3, 4, 40, 50},
                          Case{5, 10, 2, 3, 10, 30}}) {
        auto ball = Throw(10, 10, c.V, c.H);
        ball->MultiplySpeeds(c.A, c.B);
        EXPECT_EQ(ball->HorizontalSpeed, c.NewH);
        EXPECT_EQ(ball->VerticalSpeed, c.NewV);
    }
}

struct BatCase {
    double Force;
    int32_t Direction;
    int32_t FloorBounces;
    int32_t Horizontal;
    int32_t Vertical;
    int32_t NewHorizontal;
    int32_t NewVertical;
};

// The bat is at column 10, row 0. Each hit resets FloorBounces to 0 and plays BallHit at the
// ball's cell. Force 250 in direction 0 gives (-20, 12) with no floor bounce and (-8, 25) after
// one. Force 0 sets the side speed to 0 and leaves the vertical speed at -8.
TEST_F(BallTest, TheBatSetsSpeedsByForceDirectionAndBounces) {
    const BatCase cases[] = {
        {250, 0, 0, 3, -5, -20, 12}, {250, 0, 1, 3, -6, -8, 25}, {250, 2, 0, -3, -5, 20, 12},
        {250, 1, 0, 7, -9, 3, 41},   {250, 1, 2, -7, -9, -3, 41}, {100, 2, 2, -2, -3, 3, 9},
        {0, 0, 1, 4, -8, 0, -8},
    };
    for (const auto& c : cases) {
        auto ball = Throw(10, 2, c.Vertical, c.Horizontal);
        ball->FloorBounces = c.FloorBounces;
        EXPECT_TRUE(ball->TryBatHit(10, 0, c.Force, c.Direction, std::nullopt));
        EXPECT_EQ(ball->HorizontalSpeed, c.NewHorizontal) << c.Force << " " << c.Direction;
        EXPECT_EQ(ball->VerticalSpeed, c.NewVertical) << c.Force << " " << c.Direction;
        EXPECT_EQ(ball->FloorBounces, 0);
        auto hits = room.Sounds("Ball/BallHit");
        ASSERT_EQ(hits.size(), 1U);
        EXPECT_EQ(hits[0].X, 10);
        EXPECT_EQ(hits[0].Y, 2);
    }
    // Each of the seven cases adds one hit to the count.
    EXPECT_EQ(Globals::PointCounter().BatHits, 7);
}

// From the bat at (10, 0), the ball is hit in columns 6 to 14 and rows 0 to 3, but not in columns
// 5 and 15 or on row 4. A miss changes no speed and plays nothing.
TEST_F(BallTest, TheBatReachesFourColumnsAndThreeRows) {
    struct Reach {
        int32_t X, Y;
        bool Hit;
    };
    for (const auto& r : {Reach{6, 0, true}, Reach{14, 3, true}, Reach{10, 0, true}, Reach{5, 0, false},
                          Reach{15, 1, false}, Reach{10, 4, false}}) {
        auto ball = Throw(r.X, r.Y, -3, 2);
        EXPECT_EQ(ball->TryBatHit(10, 0, 250, 2, std::nullopt), r.Hit) << r.X << "," << r.Y;
        if (!r.Hit) {
            EXPECT_EQ(ball->HorizontalSpeed, 2);
            EXPECT_EQ(ball->VerticalSpeed, -3);
            EXPECT_TRUE(room.Heard.empty());
        }
    }
    // Only the three balls in reach add to the count.
    EXPECT_EQ(Globals::PointCounter().BatHits, 3);
}

// Immateriality also makes the ball destructive for the same time. Each started effect plays its
// own on sound, in the order the effects were used.
TEST_F(BallTest, BatSkillsStartTheirEffectAndCountAUse) {
    auto ball = Throw(10, 2, -3, 2);
    ball->TryBatHit(10, 0, 250, 1, SkillEffect{Skill::Names::Immateriality, {5}});
    EXPECT_TRUE(ball->EffectPannel.Immaterial && ball->EffectPannel.Destructive);
    EXPECT_EQ(ball->EffectPannel.ImmaterialityTime, 5);
    EXPECT_EQ(ball->EffectPannel.DestructiveTime, 5);
    ball->TryBatHit(10, 0, 250, 1, SkillEffect{Skill::Names::SuperElasticity, {4}});
    EXPECT_TRUE(ball->EffectPannel.SuperElastic);
    EXPECT_EQ(ball->EffectPannel.SuperElasticityTime, 4);
    // A magnetism effect given to the bat does nothing.
    ball->TryBatHit(10, 0, 250, 1, SkillEffect{Skill::Names::Magnetism, {4}});
    EXPECT_FALSE(ball->EffectPannel.Magnetic);
    EXPECT_EQ(room.Data().Stats.TotalSkillsUsed.Value, 2);
    EXPECT_EQ(room.Files("Skills/"),
              (std::vector<std::string>{"Skills/ImmaterialityEffectOn.ogg", "Skills/SuperElasticityEffectOn.ogg"}));
    // Practice does not count skill uses.
    GameMode::Current = &GameMode::Practice;
    ball->TryBatHit(10, 0, 250, 1, SkillEffect{Skill::Names::SuperElasticity, {4}});
    EXPECT_EQ(room.Data().Stats.TotalSkillsUsed.Value, 2);
}

// Magnetism is the one effect a throw takes. It also makes the ball destructive and counts as a
// skill use.
TEST_F(BallTest, AMagnetismThrowMakesTheBallMagneticAndDestructive) {
    Ball ball(10, 4, 5, 2, grid, SkillEffect{Skill::Names::Magnetism, {6}});
    EXPECT_TRUE(ball.EffectPannel.Magnetic && ball.EffectPannel.Destructive);
    EXPECT_EQ(ball.EffectPannel.MagnetismTime, 6);
    EXPECT_EQ(room.Files("Skills/"), (std::vector<std::string>{"Skills/BallMagnet.ogg"}));
    EXPECT_EQ(room.Data().Stats.TotalSkillsUsed.Value, 1);
    // Other effects given to a throw are ignored.
    Ball plain(10, 4, 5, 2, grid, SkillEffect{Skill::Names::Immateriality, {6}});
    EXPECT_FALSE(plain.EffectPannel.Immaterial || plain.EffectPannel.Destructive);
    EXPECT_EQ(room.Data().Stats.TotalSkillsUsed.Value, 1);
}

// With times 2, 3 and 1, magnetism ends at the first tick without a sound. Immateriality and its
// destructiveness end at the second tick with the off sound, and super-elasticity ends at the
// third. A fourth tick plays nothing and leaves all four times at 0.
TEST_F(BallTest, EffectsTickDownAndTheirEndsAreHeard) {
    BallEffectPannel pannel;
    pannel.StartImmateriality(2);
    pannel.StartSuperElasticity(3);
    pannel.StartMagnetism(1);
    room.ClearHeard();
    pannel.Tick();
    EXPECT_FALSE(pannel.Magnetic);
    EXPECT_TRUE(pannel.Destructive && pannel.Immaterial && pannel.SuperElastic);
    pannel.Tick();
    EXPECT_FALSE(pannel.Immaterial || pannel.Destructive);
    EXPECT_EQ(room.Files(), (std::vector<std::string>{"Skills/ImmaterialityEffectOff.ogg"}));
    pannel.Tick();
    EXPECT_FALSE(pannel.SuperElastic);
    EXPECT_EQ(room.Files().back(), "Skills/SuperElasticityEffectOff.ogg");
    pannel.Tick();
    EXPECT_EQ(room.Files().size(), 2U);
    EXPECT_EQ(pannel.ImmaterialityTime + pannel.SuperElasticityTime + pannel.MagnetismTime + pannel.DestructiveTime, 0);
}

// Starting again with 5 raises only ImmaterialityTime and leaves the destructive time at 2. A
// later start with 1 lowers nothing. The on sound is heard only for the first start.
TEST_F(BallTest, ARepeatedStartExtendsOnlyTheEffectsOwnTime) {
    BallEffectPannel pannel;
    pannel.StartImmateriality(2);
    pannel.StartImmateriality(5);
    EXPECT_EQ(pannel.ImmaterialityTime, 5);
    EXPECT_EQ(pannel.DestructiveTime, 2);
    pannel.StartImmateriality(1);
    EXPECT_EQ(pannel.ImmaterialityTime, 5);
    EXPECT_EQ(room.Files("Skills/ImmaterialityEffectOn.ogg").size(), 1U);
}

TEST_F(BallTest, TheLoopPitchFollowsTheRowSmoothly) {
    // Thrown at row 0, the loop starts at pitch 60. Moved to row 10, its target is 88, giving 60 +
    // 28/4 = 67, then 67 + 21/4 = 72.25, then 72.25 + 15.75/4 = 76.1875, kept as 76.19. Pausing
    // the vertical clock keeps the ball on row 10.
    auto ball = Throw(10, 0, 0, 0);
    ball->Y = 10;
    ball->VerticalTimer.Paused = true;
    std::vector<float> pitches;
    for (int frame = 0; frame < 3; ++frame) {
        ball->Update();
        pitches.push_back(ball->LoopSlot->Pitch());
    }
    // Target 88: a quarter of the way each frame, rounded to two decimals.
    EXPECT_EQ(pitches, (std::vector<float>{67, 72.25F, 76.19F}));
    EXPECT_EQ(ball->LoopSlot->Y(), 10);
}

// The new option is picked up on the next update: the old slot is destroyed and a looping slot for
// the new file starts. A second update starts nothing more.
TEST_F(BallTest, ChangingTheLoopOptionRestartsTheLoop) {
    auto ball = Throw(10, 5, 0, 0);
    int32_t oldId = ball->LoopSlot->Id();
    ball->VerticalTimer.Paused = true;
    room.Options().BallLoopSound = "BallLoop2.ogg";
    ball->Update();
    EXPECT_EQ(room.DestroyedSlots, (std::vector<std::string>{"world:" + std::to_string(oldId)}));
    auto loops = room.Sounds("Ball/");
    ASSERT_EQ(loops.size(), 1U);
    EXPECT_EQ(loops[0].File, "Ball/BallLoop2.ogg");
    EXPECT_TRUE(loops[0].Looping);
    EXPECT_EQ(ball->LoopSoundName, "BallLoop2.ogg");
    ball->Update();
    EXPECT_EQ(room.Sounds("Ball/").size(), 1U);
}

}  // namespace
}  // namespace vantorel
