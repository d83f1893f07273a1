/*
 * Drives GameObjectGrid inside a WorldTestRoom. The tests advance its clock with Elapse, read back
 * the sounds it heard and the slots it destroyed, and check its point counter for hits, destroys
 * and fines. The fixture pauses the grid's spawn clock and builds scenes by hand: Place turns a
 * chosen free cell into an occupied one holding a factory-made object, and HeldBall adds a ball
 * that moves only when a test makes one of its clocks due. ScriptedRandom pins each random draw
 * and records the range each draw asked for, so tests can check the order of draws. Most tests
 * arrange a scene, make one clock due, call Update once, then read positions, counters and sounds.
 */
#include "game/world/GameObjectGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "ScriptedRandom.h"
#include "WorldTestRoom.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/world/GameObjectMine.h"

namespace vantorel {
namespace {

using testing::WorldTestRoom;
using wembric::testing::ScriptedRandom;
using Kind = GameObject::GameObjectType;

// Bag values of the factory.
constexpr int32_t ClosetValue = 0;
constexpr int32_t DishValue = 1;
constexpr int32_t GlassValue = 3;
constexpr int32_t RadioValue = 6;
// Mine is the one value beyond the three runs of 0..6, and it enters the bag only once mines are
// bought.
constexpr int32_t MineValue = 7;

class GameObjectGridTest : public ::testing::Test {
protected:
    // Runs after room and grid are built, so a grid created here is already seeded before the
    // spawn clock stops.
    GameObjectGridTest() {
        // No spawning by the clock unless a test wants it.
        grid.TickTimer.Paused = true;
    }

    // Puts an object of a bag value into the free cell at (x, y).
    GameObject& Place(int32_t x, int32_t y, int32_t bagValue) {
        // Searches by coordinates because FreeCells shrinks as cells are taken; a cell that is not
        // found is either occupied already or not on the even-coordinate lattice.
        auto at = std::find_if(grid.FreeCells.begin(), grid.FreeCells.end(),
                               [&](GameObjectGridCell* cell) { return cell->X == x && cell->Y == y; });
        EXPECT_NE(at, grid.FreeCells.end()) << x << "," << y;
        GameObjectGridCell* cell = *at;
        grid.FreeCells.erase(at);
        // CreateObject also starts the object's loop sound at (x, y), so a placement adds a heard
        // sound unless the test clears the sounds afterwards.
        cell->Object = grid.CreateObject(x, y, bagValue);
        grid.OccupiedCells.push_back(cell);
        return *cell->Object;
    }

    // The room's minimum of 25 objects, as glasses high up and out of the way.
    void FillTopRows() {
        // Rows 46 and 44 take eleven glasses each and row 42 takes three: 22 + 3 = 25, well above
        // the rows where the tests play.
        for (int32_t y : {46, 44}) {
            for (int32_t x = 0; x <= 20; x += 2) Place(x, y, GlassValue);
        }
        for (int32_t x : {0, 2, 4}) Place(x, 42, GlassValue);
    }

    // A destroyed object leaves OccupiedCells, so this is how tests see that a destruction
    // happened.
    bool Stands(int32_t x, int32_t y) const {
        return std::any_of(grid.OccupiedCells.begin(), grid.OccupiedCells.end(),
                           [&](GameObjectGridCell* cell) { return cell->X == x && cell->Y == y; });
    }

    // A ball whose clocks are held still; tests move it by hand.
    Ball& HeldBall(int32_t x, int32_t y, int32_t vertical, int32_t horizontal) {
        // AddBall appends, so the new ball is Balls.back(); its paused clocks keep it still until
        // a test sets their elapsed time.
        grid.AddBall(x, y, vertical, horizontal, std::nullopt);
        Ball& ball = *grid.Balls.back();
        ball.VerticalTimer.Paused = ball.HorizontalTimer.Paused = true;
        return ball;
    }

    // Makes the ball's next update step it one row in its vertical direction.
    static void DueVertically(Ball& ball) {
        // A vertical clock far past any interval makes the vertical step due, and zeroing the
        // horizontal clock keeps a sideways step out of the same update.
        ball.VerticalTimer.ElapsedMilliseconds = 10'000;
        ball.HorizontalTimer.ElapsedMilliseconds = 0;
    }

    // Declared before grid because members are built in declaration order; the grid's constructor
    // already reads room data such as MineUnlocked.
    WorldTestRoom room;
    GamePointCounter& counter = room.Counter();
    GameObjectGrid grid;
};

// Eleven even columns from 0 to 20 times twenty even rows from 8 to 46 give 220 cells, and the set
// rules out duplicates. The bag starts as three runs of 0..6, 21 entries, with no mine.
TEST_F(GameObjectGridTest, ANewRoomHasTwoHundredTwentyFreeCells) {
    ASSERT_EQ(grid.FreeCells.size(), 220U);
    EXPECT_TRUE(grid.OccupiedCells.empty());
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const auto* cell : grid.FreeCells) {
        EXPECT_EQ(cell->X % 2, 0);
        EXPECT_EQ(cell->Y % 2, 0);
        EXPECT_TRUE(cell->X >= 0 && cell->X <= 20 && cell->Y >= 8 && cell->Y <= 46);
        EXPECT_EQ(cell->Object, nullptr);
        cells.insert({cell->X, cell->Y});
    }
    EXPECT_EQ(cells.size(), 220U);
    // Rows outer, columns inner.
    EXPECT_EQ(grid.FreeCells[1]->X, 2);
    // Index 11 is the first cell of the second row, since each row holds eleven cells.
    EXPECT_EQ(grid.FreeCells[11]->Y, 10);
    EXPECT_EQ(grid.TypeBag, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(GameObjectGridTest, TheRoomFillsToItsMinimumAndThenOneObjectASecond) {
    // Set before fresh is built; it raises the first fill from the default 25 to 28.
    room.Data().MinObjectIncreaseLevel = 3;
    GameObjectGrid fresh;
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 28U);
    EXPECT_EQ(fresh.FreeCells.size() + fresh.OccupiedCells.size(), 220U);
    // The spawn clock adds one object per full second: nothing at 999 ms, and the 29th object at
    // 1000 ms.
    WorldTestRoom::Elapse(999);
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 28U);
    WorldTestRoom::Elapse(1);
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 29U);
    // SpawnObjects places objects at once, independent of the clock. After it, the test expects
    // only one more object across two further seconds.
    fresh.SpawnObjects(45);
    EXPECT_EQ(fresh.OccupiedCells.size(), 74U);
    WorldTestRoom::Elapse(1000);
    fresh.Update();
    WorldTestRoom::Elapse(1000);
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 75U);
    // Every object plays its loop at its cell.
    EXPECT_EQ(room.Sounds("Objects/").size(), 75U);
    for (const auto& loop : room.Sounds("Objects/")) {
        EXPECT_TRUE(loop.Looping && loop.Positional);
        EXPECT_EQ(loop.Manager, "object");
    }
}

TEST_F(GameObjectGridTest, SpawningStopsWhenTheRoomIsFull) {
    // A request for more objects than there are free cells stops at 220 without error; a further
    // request on a full room does nothing.
    grid.SpawnObjects(300);
    EXPECT_EQ(grid.OccupiedCells.size(), 220U);
    EXPECT_TRUE(grid.FreeCells.empty());
    grid.SpawnObjects(1);
    EXPECT_EQ(grid.OccupiedCells.size(), 220U);
}

TEST_F(GameObjectGridTest, MinesAreSpawnedOnlyOnceBought) {
    grid.SpawnObjects(220);
    std::map<Kind, int> kinds;
    for (const auto* cell : grid.OccupiedCells) kinds[cell->Object->Type] += 1;
    EXPECT_EQ(kinds.count(Kind::Mine), 0U);
    EXPECT_EQ(kinds.size(), 7U);

    room.Data().MineUnlocked = true;
    // Drops the loop slots of the first grid's 220 objects before a second grid fills the room
    // again.
    Globals::ObjectSounds()->DestroyAllSlots();
    GameObjectGrid withMines;
    // Once mines are bought, a newly built grid has a 22-entry bag: the three runs plus one mine.
    EXPECT_EQ(withMines.TypeBag.size(), 22U);
    EXPECT_EQ(std::count(withMines.TypeBag.begin(), withMines.TypeBag.end(), MineValue), 1);
    withMines.SpawnObjects(220);
    int mines = 0;
    for (const auto* cell : withMines.OccupiedCells) {
        if (cell->Object->Type != Kind::Mine) continue;
        ++mines;
        // Each spawned mine holds a pointer back to the grid that created it.
        EXPECT_EQ(dynamic_cast<GameObjectMine*>(cell->Object.get())->Grid, &withMines);
    }
    // One mine in 22 bag entries gives about ten mines in 220 spawns; the bounds only check that
    // mines appear without crowding out the rest.
    EXPECT_GT(mines, 0);
    EXPECT_LT(mines, 30);
}

TEST_F(GameObjectGridTest, ASpawnDrawsTheCellThenTheBagValueThenTheStrength) {
    using Range = ScriptedRandom::Range;
    // Values are returned by the scripted random in turn, and Asked lists the inclusive range each
    // draw must request: cell, then bag index, then strength.
    struct Case {
        const char* Name;
        bool MineBought;
        std::vector<int32_t> Values;
        std::vector<Range> Asked;
        int32_t X, Y;
        Kind Type;
        int32_t Strength;
    };
    // Cells are listed row by row from row 8, eleven columns each; the bag holds 0..6 three times.
    const Case cases[] = {
        {"closet in the first cell", false, {0, 0, 2}, {{0, 219}, {0, 20}, {1, 3}}, 0, 8, Kind::Closet, 2},
        {"dish in the last cell", false, {219, 8}, {{0, 219}, {0, 20}}, 20, 46, Kind::Dish, 1},
        {"radio", false, {12, 20, 1}, {{0, 219}, {0, 20}, {1, 2}}, 2, 10, Kind::Radio, 1},
        {"television", false, {33, 5, 3}, {{0, 219}, {0, 20}, {1, 3}}, 0, 14, Kind::Television, 3},
        {"mine once bought", true, {5, 21}, {{0, 219}, {0, 21}}, 10, 8, Kind::Mine, 3},
    };
    // Worked case: cell 12 is row 1 (y 10), column 1 (x 2), and bag index 20 holds 20 mod 7 = 6, a
    // radio, whose strength is drawn from 1..2. Dishes and mines have a fixed strength, so they
    // make only two draws; the mine sits at index 21 of the 22-entry bag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        room.Data().MineUnlocked = c.MineBought;
        // Reset empties the room and rebuilds the bag from MineUnlocked, which is why the mine
        // case asks for 0..21.
        grid.Reset();
        {
            // Scoped so the scripted draws end before the checks; Left() of 0 shows that every
            // scripted value was used.
            ScriptedRandom scripted(c.Values);
            grid.SpawnObjects(1);
            EXPECT_EQ(scripted.Asked(), c.Asked);
            EXPECT_EQ(scripted.Left(), 0u);
        }
        ASSERT_EQ(grid.OccupiedCells.size(), 1u);
        const GameObjectGridCell& cell = *grid.OccupiedCells[0];
        EXPECT_EQ(cell.X, c.X);
        EXPECT_EQ(cell.Y, c.Y);
        EXPECT_EQ(cell.Object->Type, c.Type);
        EXPECT_EQ(cell.Object->Strength, c.Strength);
        EXPECT_EQ(grid.FreeCells.size(), 219u);
    }
}

TEST_F(GameObjectGridTest, ABallOnAnObjectDrawsForItsBounceThenForTheObjectsSound) {
    // No clock is made due: the ball already sits in the closet's cell, and Update alone resolves
    // the bounce.
    FillTopRows();
    GameObject& closet = Place(10, 20, ClosetValue);
    // Fixed at 3 because the factory draws a closet's strength from 1..3.
    closet.Strength = 3;
    Ball& ball = HeldBall(10, 20, -6, 0);
    room.ClearHeard();
    {
        // Draw order: the ball's bounce sound from 1..4 gives 2, two bounce draws from 1..3 and
        // 0..2 give 3 and 0, then the closet's bounce sound from its three gives 3. From vertical
        // -6 and horizontal 0 the ball leaves at 7 and -3 and lands on (9, 21).
        ScriptedRandom scripted({2, 3, 0, 3});
        grid.Update();
        EXPECT_EQ(scripted.Asked(), (std::vector<ScriptedRandom::Range>{{1, 4}, {1, 3}, {0, 2}, {1, 3}}));
    }
    EXPECT_EQ(room.Files("Ball/BallBounce"), std::vector<std::string>{"Ball/BallBounce2.ogg"});
    EXPECT_EQ(room.Files("Objects/Closet/Bounce"), std::vector<std::string>{"Objects/Closet/Bounce3.ogg"});
    EXPECT_EQ(ball.X, 9);
    EXPECT_EQ(ball.Y, 21);
    EXPECT_EQ(ball.VerticalSpeed, 7);
    EXPECT_EQ(ball.HorizontalSpeed, -3);
    EXPECT_EQ(closet.Strength, 2) << "an impact of 6";
}

TEST_F(GameObjectGridTest, TheFactoryMakesEachKindWithItsStrengthAndSounds) {
    struct FactoryCase {
        int32_t Value;
        Kind Type;
        int32_t LowestStrength;
        int32_t HighestStrength;
        int32_t BounceSounds;
    };
    // The mine is the one kind whose strength does not start at 1; dishes and glasses always have
    // 1.
    const FactoryCase cases[] = {
        {0, Kind::Closet, 1, 3, 3},     {1, Kind::Dish, 1, 1, 2},       {2, Kind::DishCloset, 1, 3, 1},
        {3, Kind::Glass, 1, 1, 3},      {4, Kind::Lightbulb, 1, 2, 1},  {5, Kind::Television, 1, 3, 4},
        {6, Kind::Radio, 1, 2, 3},      {7, Kind::Mine, 3, 3, 1},
    };
    for (const auto& c : cases) {
        std::set<int32_t> strengths;
        // Thirty tries make it very likely that both ends of each strength range turn up. Each try
        // clears slots and heard sounds, so exactly the new loop is heard.
        for (int tries = 0; tries < 30; ++tries) {
            Globals::ObjectSounds()->DestroyAllSlots();
            room.ClearHeard();
            auto object = grid.CreateObject(4, 12, c.Value);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->Type, c.Type);
            EXPECT_EQ(object->BounceSoundCount, c.BounceSounds);
            EXPECT_EQ(object->IsMine(), dynamic_cast<GameObjectMine*>(object.get()) != nullptr);
            strengths.insert(object->Strength);
            ASSERT_EQ(room.Heard.size(), 1U);
            EXPECT_EQ(room.Heard[0].File, "Objects/" + GameObject::TypeName(c.Type) + "/Loop.ogg");
            EXPECT_EQ(room.Heard[0].X, 4);
            EXPECT_EQ(room.Heard[0].Y, 12);
        }
        EXPECT_EQ(*strengths.begin(), c.LowestStrength);
        EXPECT_EQ(*strengths.rbegin(), c.HighestStrength);
    }
    // Bag values outside 0..7 produce no object.
    EXPECT_EQ(grid.CreateObject(4, 12, 8), nullptr);
    EXPECT_EQ(grid.CreateObject(4, 12, -1), nullptr);
}

TEST_F(GameObjectGridTest, HitsTakeStrengthByImpact) {
    struct HitCase {
        int32_t Impact;
        int32_t StrengthAfter;
    };
    // An impact of 25 or more takes two strength, 1 to 24 takes one, and 0 takes none.
    for (const auto& c : {HitCase{25, 1}, HitCase{100, 1}, HitCase{24, 2}, HitCase{1, 2}, HitCase{0, 3},
                          HitCase{-1, -97}}) {
        // Built directly with strength 3 and three bounce sounds, matching the factory's closet
        // row, and kept outside any grid.
        GameObject closet(6, 10, Kind::Closet, 3, 3);
        room.ClearHeard();
        // Lets the hit timer run so the check below shows that Hit restarts it.
        WorldTestRoom::Elapse(500);
        closet.Hit(c.Impact);
        EXPECT_EQ(closet.Strength, c.StrengthAfter) << c.Impact;
        EXPECT_EQ(closet.HitTimer.ElapsedMilliseconds, 0);
        auto bounces = room.Sounds("Objects/Closet/Bounce");
        ASSERT_EQ(bounces.size(), 1U);
        EXPECT_EQ(bounces[0].Manager, "world");
        EXPECT_EQ(bounces[0].X, 6);
        EXPECT_EQ(bounces[0].Y, 10);
    }
    // Every call counts as an object hit, including the one with impact 0.
    EXPECT_EQ(counter.ObjectHits, 6);
}

TEST_F(GameObjectGridTest, ABallBreaksAGlassWhoseDestroySoundFallsToTheFloor) {
    FillTopRows();
    GameObject& glass = Place(10, 20, GlassValue);
    auto glassLoop = glass.LoopSlot->Id();
    // One row below the glass, heading up by 3; DueVertically makes Update step it into row 20.
    Ball& ball = HeldBall(10, 19, 3, 0);
    room.ClearHeard();
    DueVertically(ball);
    grid.Update();
    EXPECT_FALSE(Stands(10, 20));
    EXPECT_EQ(grid.OccupiedCells.size(), 25U);
    auto files = room.Files();
    // The order is the ball's bounce, the glass's bounce, the hit beep, then the destroy cue. The
    // glass's own destroy sound waits in DestroyedGameObjects.
    ASSERT_EQ(files.size(), 4U);
    EXPECT_EQ(files[0].rfind("Ball/BallBounce", 0), 0U);
    EXPECT_EQ(files[1].rfind("Objects/Glass/Bounce", 0), 0U);
    EXPECT_EQ(files[2], "Bonuses/PowerupBeep.ogg");
    EXPECT_EQ(files[3], "Objects/ObjectDestroy.ogg");
    EXPECT_EQ(room.DestroyedSlots, (std::vector<std::string>{"object:" + std::to_string(glassLoop)}));
    EXPECT_EQ(counter.ObjectHits, 1);
    EXPECT_EQ(counter.DestroyedObjects, 1);
    // The first hit of a streak scores 1 and the first destroy scores 16, as the point counter
    // file below also checks.
    EXPECT_EQ(counter.Points, 1 + 16);
    // The ball turned back down from the glass.
    EXPECT_EQ(ball.Y, 19);
    EXPECT_EQ(ball.VerticalSpeed, -5);
    ASSERT_EQ(grid.DestroyedGameObjects.size(), 1U);
    // From row 20 the fall lasts 980 ms: the sound is still silent at 979 ms and plays at 980 ms.
    EXPECT_EQ(grid.DestroyedGameObjects[0]->Delay, 980);

    room.ClearHeard();
    WorldTestRoom::Elapse(979);
    grid.Update();
    EXPECT_TRUE(room.Files("Objects/Glass/Destroy.ogg").empty());
    WorldTestRoom::Elapse(1);
    grid.Update();
    auto falls = room.Sounds("Objects/Glass/Destroy.ogg");
    ASSERT_EQ(falls.size(), 1U);
    EXPECT_EQ(falls[0].X, 10);
    // The destroy sound plays in the object's column on row 0, where it lands.
    EXPECT_EQ(falls[0].Y, 0);
    EXPECT_TRUE(grid.DestroyedGameObjects.empty());
}

TEST_F(GameObjectGridTest, TheFallLastsLongerFromHigherRows) {
    // The delay grows with the row but not in proportion: the twelve rows from 8 to 20 add 508 ms,
    // and the next twenty-six add only 354.
    for (auto [row, delay] : {std::pair{8, 472}, std::pair{20, 980}, std::pair{46, 1334}}) {
        GameObject dish(2, row, Kind::Dish, 1, 2);
        // Destroy returns the falling record itself, so the check needs no grid.
        EXPECT_EQ(dish.Destroy()->Delay, delay);
    }
}

TEST_F(GameObjectGridTest, AStrongClosetTakesTwoBallHits) {
    FillTopRows();
    GameObject& closet = Place(10, 20, ClosetValue);
    closet.Strength = 3;
    Ball& ball = HeldBall(10, 19, 3, 0);
    // Impact 2 + 24: two strength.
    ball.HorizontalSpeed = 24;
    DueVertically(ball);
    grid.Update();
    EXPECT_TRUE(Stands(10, 20));
    EXPECT_EQ(closet.Strength, 1);
    // The first bounce moved the ball and turned it back, so it is put below the closet again,
    // heading up.
    ball.X = 10;
    ball.Y = 19;
    ball.VerticalSpeed = 3;
    // Impact 2 + 21: one strength.
    ball.HorizontalSpeed = 21;
    DueVertically(ball);
    grid.Update();
    EXPECT_FALSE(Stands(10, 20));
    EXPECT_EQ(counter.ObjectHits, 2);
    // Two hits but only one destroy: the first hit left the closet standing at strength 1.
    EXPECT_EQ(counter.DestroyedObjects, 1);
}

TEST_F(GameObjectGridTest, AMineExplodesItsNeighbourhoodAndSpeedsTheBallUp) {
    FillTopRows();
    Place(10, 20, MineValue);
    Place(14, 24, GlassValue);   // distance 5
    Place(16, 20, RadioValue);   // distance 6
    Place(10, 28, DishValue);    // distance 8
    Place(16, 24, ClosetValue);  // distance 7
    Ball& ball = HeldBall(10, 19, 3, 2);
    room.ClearHeard();
    DueVertically(ball);
    // The reach is 6: the glass and the radio at 5 and 6 go, while the closet at 7 and the dish at
    // 8 stay.
    grid.Update();
    EXPECT_FALSE(Stands(10, 20));
    EXPECT_FALSE(Stands(14, 24));
    EXPECT_FALSE(Stands(16, 20));
    EXPECT_TRUE(Stands(10, 28));
    EXPECT_TRUE(Stands(16, 24));
    auto explosions = room.Sounds("Objects/Mine/Explode.ogg");
    ASSERT_EQ(explosions.size(), 1U);
    EXPECT_EQ(explosions[0].X, 10);
    EXPECT_EQ(explosions[0].Y, 20);
    // The mine itself plays no destroy sound.
    ASSERT_EQ(grid.DestroyedGameObjects.size(), 2U);
    EXPECT_EQ(grid.DestroyedGameObjects[0]->SoundName, "Objects/Glass/Destroy.ogg");
    EXPECT_EQ(grid.DestroyedGameObjects[1]->SoundName, "Objects/Radio/Destroy.ogg");
    EXPECT_EQ(room.Files("Objects/Mine/Bounce").size(), 1U);
    EXPECT_EQ(counter.ObjectHits, 3);
    EXPECT_EQ(counter.DestroyedObjects, 3);
    // Bounced to (-3, -5), then multiplied by 3 and 4.
    EXPECT_EQ(ball.HorizontalSpeed, -9);
    EXPECT_EQ(ball.VerticalSpeed, -20);
}

TEST_F(GameObjectGridTest, MinesInReachExplodeInAChain) {
    // No FillTopRows here, so only these five objects stand and the counts below are exact.
    GameObject& first = Place(4, 20, MineValue);
    Place(10, 20, MineValue);    // 6 from the first
    Place(16, 20, GlassValue);   // 6 from the second, 12 from the first
    Place(0, 20, GlassValue);    // 4 from the first
    Place(20, 20, GlassValue);   // 10 from the second
    // Explode takes the mine's index in OccupiedCells. The first mine takes the glass 4 away and
    // the mine 6 away, which in turn takes the glass 6 from it; the glass 10 away survives.
    static_cast<GameObjectMine&>(first).Explode(grid.IndexOf(&first));
    ASSERT_EQ(grid.OccupiedCells.size(), 1U);
    EXPECT_EQ(grid.OccupiedCells[0]->X, 20);
    EXPECT_EQ(room.Files("Objects/Mine/Explode.ogg").size(), 2U);
    EXPECT_EQ(counter.DestroyedObjects, 4);
    // Two destroy sounds queue, one per glass, and the mines queue none; 219 free cells means only
    // the last glass is left.
    EXPECT_EQ(grid.DestroyedGameObjects.size(), 2U);
    EXPECT_EQ(grid.FreeCells.size(), 219U);
}

TEST_F(GameObjectGridTest, ObjectsVanishAfterThirtySecondsOnlyWhileABallFlies) {
    FillTopRows();
    // With no ball in play, forty seconds leave every object in place, and the paused spawn clock
    // adds none.
    for (int second = 0; second < 40; ++second) {
        WorldTestRoom::Elapse(1000);
        grid.Update();
    }
    EXPECT_EQ(grid.OccupiedCells.size(), 25U);

    Globals::ObjectSounds()->DestroyAllSlots();
    GameObjectGrid fresh;
    // The spawn clock is paused, so only the first Update's fill to 25 adds objects.
    fresh.TickTimer.Paused = true;
    fresh.Update();
    ASSERT_EQ(fresh.OccupiedCells.size(), 25U);
    // A ball held still is enough to start the expiry.
    fresh.AddBall(1, 0, 0, 0, std::nullopt);
    Ball& ball = *fresh.Balls.back();
    ball.VerticalTimer.Paused = ball.HorizontalTimer.Paused = true;
    WorldTestRoom::Elapse(20'000);
    GameObject& kept = *fresh.OccupiedCells[3]->Object;
    // Hit(0) removes no strength but restarts this object's hit timer, so it has been idle only 10
    // s when the others reach 30 s.
    kept.Hit(0);
    WorldTestRoom::Elapse(10'000);
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 25U);
    int32_t points = counter.Points;
    room.ClearHeard();
    WorldTestRoom::Elapse(1);
    // One millisecond past 30 s, every other object goes at once.
    fresh.Update();
    ASSERT_EQ(fresh.OccupiedCells.size(), 1U);
    EXPECT_EQ(fresh.OccupiedCells[0]->Object.get(), &kept);
    // Silently and without points.
    EXPECT_EQ(counter.Points, points);
    EXPECT_TRUE(fresh.DestroyedGameObjects.empty());
    EXPECT_TRUE(room.Heard.empty());
    // The 24 vanished objects release their loop slots.
    EXPECT_EQ(room.DestroyedSlots.size(), 24U);
    // The next frame fills the room again.
    fresh.Update();
    EXPECT_EQ(fresh.OccupiedCells.size(), 25U);
}

TEST_F(GameObjectGridTest, AShadowStrikeClimbsAndDestroysWhatItReaches) {
    FillTopRows();
    Place(8, 10, GlassValue);
    Place(10, 10, ClosetValue);
    Place(10, 14, DishValue);
    room.ClearHeard();
    // A range of 15 and one hit; the strike's sound plays in the object manager without looping.
    grid.StartShadowStrike(9, 0, SkillEffect{Skill::Names::ShadowStrike, {15, 1}});
    auto loop = room.Sounds("Skills/ShadowStrikeLoop.ogg");
    ASSERT_EQ(loop.size(), 1U);
    EXPECT_EQ(loop[0].Manager, "object");
    EXPECT_FALSE(loop[0].Looping);
    Projectile& shot = *grid.Projectiles.back();
    int32_t loopId = shot.LoopSlot->Id();
    // The shot steps one row every 45 ms, so at 44 ms it has not yet moved.
    WorldTestRoom::Elapse(44);
    grid.Update();
    EXPECT_EQ(shot.Y, 0);
    for (int32_t row = 1; row <= 9; ++row) {
        WorldTestRoom::Elapse(45);
        grid.Update();
        EXPECT_EQ(shot.Y, row);
    }
    // The range drops by one per row: 15 - 9 = 6.
    EXPECT_EQ(shot.Range, 6);
    // A shot on an odd column reaches both columns beside it; the last hit takes the whole row.
    WorldTestRoom::Elapse(45);
    grid.Update();
    EXPECT_FALSE(Stands(8, 10));
    EXPECT_FALSE(Stands(10, 10));
    // With its one hit spent the shot is removed, so the dish on row 14 is never reached.
    EXPECT_TRUE(Stands(10, 14));
    EXPECT_TRUE(grid.Projectiles.empty());
    EXPECT_EQ(room.Files("Skills/ShadowStrikeHit").size(), 2U);
    EXPECT_EQ(room.DestroyedSlots.back(), "object:" + std::to_string(loopId));
    EXPECT_EQ(counter.DestroyedObjects, 2);
}

TEST_F(GameObjectGridTest, AShotEndsWithItsRangeAndIgnoresPauses) {
    // The arguments are column 4, row 0, range 3, 45 ms per row and 5 hits; the empty loop name
    // leaves LoopSlot null.
    grid.Projectiles.push_back(
        std::make_unique<Projectile>(4, 0, 3, 45, 5, "", std::vector<std::string>{}, grid));
    Projectile& shot = *grid.Projectiles.back();
    EXPECT_EQ(shot.LoopSlot, nullptr);
    grid.Pause();
    WorldTestRoom::Elapse(10'000);
    // A pause leaves the shot's clock running, but one Update moves it only one row, however much
    // time has passed.
    shot.Update();
    EXPECT_EQ(shot.Y, 1);
    shot.Update();
    EXPECT_EQ(shot.Y, 1);
    WorldTestRoom::Elapse(45);
    shot.Update();
    WorldTestRoom::Elapse(45);
    shot.Update();
    // The range of 3 is used up at row 3, which finishes the shot; later updates leave it there.
    EXPECT_EQ(shot.Y, 3);
    EXPECT_TRUE(shot.Finished);
    WorldTestRoom::Elapse(45);
    shot.Update();
    EXPECT_EQ(shot.Y, 3);
}

TEST_F(GameObjectGridTest, AShotThatMeetsAMineSetsItOff) {
    Place(6, 10, MineValue);
    Place(6, 16, GlassValue);
    // Starts one row below the mine, with 3 hits.
    grid.Projectiles.push_back(std::make_unique<Projectile>(6, 9, 10, 45, 3, "", std::vector<std::string>{}, grid));
    Projectile& shot = *grid.Projectiles.back();
    WorldTestRoom::Elapse(45);
    shot.Update();
    // The mine's blast also takes the glass 6 rows away; the shot spends one hit and flies on.
    EXPECT_TRUE(grid.OccupiedCells.empty());
    EXPECT_EQ(shot.HitsLeft, 2);
    EXPECT_FALSE(shot.Finished);
    EXPECT_EQ(room.Files("Objects/Mine/Explode.ogg").size(), 1U);
}

TEST_F(GameObjectGridTest, ASwingThatHitsNoBallIsFined) {
    // With no ball the swing fails and counts as idle: the first four are free and the fifth costs
    // 125.
    for (int swing = 0; swing < 5; ++swing) EXPECT_FALSE(grid.TryBatHit(10, 0, 250, 2, std::nullopt));
    EXPECT_EQ(counter.IdleSwings, 5);
    EXPECT_EQ(counter.Points, -125);
    Ball& first = HeldBall(8, 2, -3, 1);
    Ball& second = HeldBall(12, 2, -3, 1);
    // A successful hit clears the idle count.
    EXPECT_TRUE(grid.TryBatHit(10, 0, 250, 2, std::nullopt));
    EXPECT_EQ(counter.IdleSwings, 0);
    // Only the first ball thrown is hit.
    EXPECT_EQ(first.HorizontalSpeed, 20);
    EXPECT_EQ(second.HorizontalSpeed, 1);
    EXPECT_EQ(room.Files("Ball/BallHit").size(), 1U);
    EXPECT_EQ(counter.BatHits, 1);
}

TEST_F(GameObjectGridTest, ACatchTakesTheFirstBallInReach) {
    HeldBall(15, 2, -3, 1);
    Ball& near = HeldBall(11, 2, -3, 1);
    HeldBall(9, 1, -3, 1);
    int32_t nearLoop = near.LoopSlot->Id();
    room.ClearHeard();
    // Balls are checked in the order thrown: (15, 2) is out of reach, so (11, 2) is caught even
    // though (9, 1) is also in reach.
    EXPECT_TRUE(grid.TryCatch(10, 0));
    ASSERT_EQ(grid.Balls.size(), 2U);
    EXPECT_EQ(grid.Balls[0]->X, 15);
    EXPECT_EQ(grid.Balls[1]->X, 9);
    auto catches = room.Sounds("Player/BallCatched");
    ASSERT_EQ(catches.size(), 1U);
    EXPECT_EQ(catches[0].X, 10);
    EXPECT_EQ(catches[0].Y, 0);
    // A ball's loop lives in the world manager, unlike the object loops.
    EXPECT_EQ(room.DestroyedSlots, (std::vector<std::string>{"world:" + std::to_string(nearLoop)}));
    EXPECT_EQ(counter.BallsCaught, 1);
    EXPECT_TRUE(grid.TryCatch(10, 0));
    // Only (15, 2) is left, five columns away, and it cannot be caught.
    EXPECT_FALSE(grid.TryCatch(10, 0));
    EXPECT_EQ(grid.Balls.size(), 1U);
}

TEST_F(GameObjectGridTest, TheNearestCellKeepsTheFirstFilledOnATie) {
    // An empty room has no nearest cell.
    EXPECT_EQ(grid.GetNearestOccupiedCell(9, 10), nullptr);
    Place(10, 10, DishValue);
    Place(8, 10, DishValue);
    Place(0, 46, DishValue);
    // (9, 10) is one column from both dishes, and the first one placed, at x 10, wins the tie.
    EXPECT_EQ(grid.GetNearestOccupiedCell(9, 10)->X, 10);
    EXPECT_EQ(grid.GetNearestOccupiedCell(8, 11)->X, 8);
    // (0, 46) is six rows from (0, 40), nearer than either dish on row 10.
    EXPECT_EQ(grid.GetNearestOccupiedCell(0, 40)->Y, 46);
}

TEST_F(GameObjectGridTest, AMagnetisedBallIsSteeredToTheNearestObjectAndDestroysIt) {
    FillTopRows();
    Place(6, 8, RadioValue);
    // Magnetism 5, starting at (2, 2) with speeds 5 and 3; every frame makes both clocks due.
    grid.AddBall(2, 2, 5, 3, SkillEffect{Skill::Names::Magnetism, {5}});
    Ball& ball = *grid.Balls.back();
    std::vector<std::pair<int32_t, int32_t>> path;
    for (int frame = 0; frame < 6; ++frame) {
        ball.VerticalTimer.ElapsedMilliseconds = ball.HorizontalTimer.ElapsedMilliseconds = 10'000;
        grid.Update();
        path.emplace_back(ball.X, ball.Y);
    }
    EXPECT_FALSE(Stands(6, 8));
    EXPECT_EQ(counter.DestroyedObjects, 1);
    // Diagonal until the column is reached, then straight up; the last step bounced it off.
    EXPECT_EQ(path[0], std::make_pair(3, 3));
    EXPECT_EQ(path[3], std::make_pair(6, 6));
    EXPECT_EQ(path[4], std::make_pair(6, 7));
    EXPECT_EQ(path[5].second, 7);
    // After the destroy the ball still targets the emptied cell, whose Object is now null.
    ASSERT_NE(ball.MagnetTarget, nullptr);
    EXPECT_EQ(ball.MagnetTarget->Object, nullptr);
    // The next frame looks for the nearest object left.
    ball.VerticalTimer.ElapsedMilliseconds = ball.HorizontalTimer.ElapsedMilliseconds = 10'000;
    grid.Update();
    ASSERT_NE(ball.MagnetTarget, nullptr);
    // From (6, 7) the nearest survivors are the glasses FillTopRows placed on row 42.
    EXPECT_EQ(ball.MagnetTarget->Y, 42);
}

TEST_F(GameObjectGridTest, AMagnetisedBallInAnEmptyRoomFliesOn) {
    // With no object to target, the ball takes its usual diagonal step and its vertical speed
    // drops to 4.
    grid.AddBall(2, 2, 5, 3, SkillEffect{Skill::Names::Magnetism, {5}});
    Ball& ball = *grid.Balls.back();
    ball.VerticalTimer.ElapsedMilliseconds = ball.HorizontalTimer.ElapsedMilliseconds = 10'000;
    ball.Update();
    EXPECT_EQ(ball.X, 3);
    EXPECT_EQ(ball.Y, 3);
    EXPECT_EQ(ball.VerticalSpeed, 4);
}

TEST_F(GameObjectGridTest, TheSecondTickEndsTheBallsEffects) {
    FillTopRows();
    grid.TickTimer.Paused = false;
    grid.TickTimer.Restart();
    // Magnetism 2 counts down once per spawn tick: one second leaves 1, and the next second ends
    // it. The tick also spawned the 26th object.
    grid.AddBall(2, 2, 0, 0, SkillEffect{Skill::Names::Magnetism, {2}});
    Ball& ball = *grid.Balls.back();
    ball.VerticalTimer.Paused = ball.HorizontalTimer.Paused = true;
    WorldTestRoom::Elapse(1000);
    grid.Update();
    EXPECT_TRUE(ball.EffectPannel.Magnetic);
    EXPECT_EQ(ball.EffectPannel.MagnetismTime, 1);
    EXPECT_EQ(grid.OccupiedCells.size(), 26U);
    WorldTestRoom::Elapse(1000);
    grid.Update();
    EXPECT_FALSE(ball.EffectPannel.Magnetic || ball.EffectPannel.Destructive);
}

TEST_F(GameObjectGridTest, PausingStopsTheRoomsClocksButNotTheShots) {
    FillTopRows();
    grid.TickTimer.Paused = false;
    grid.AddBall(2, 2, 5, 3, std::nullopt);
    grid.StartShadowStrike(1, 0, SkillEffect{Skill::Names::ShadowStrike, {5, 1}});
    // Moves the first object into DestroyedGameObjects so its fall timer can be checked too.
    grid.DestroyObject(0);
    grid.Pause();
    WorldTestRoom::Elapse(500);
    const Ball& ball = *grid.Balls[0];
    EXPECT_EQ(ball.VerticalTimer.ElapsedMilliseconds, 0);
    EXPECT_EQ(ball.HorizontalTimer.ElapsedMilliseconds, 0);
    EXPECT_EQ(grid.TickTimer.ElapsedMilliseconds, 0);
    EXPECT_EQ(grid.OccupiedCells[0]->Object->HitTimer.ElapsedMilliseconds, 0);
    EXPECT_EQ(grid.DestroyedGameObjects[0]->Timer.ElapsedMilliseconds, 0);
    // Shots keep their own clock running through a pause.
    EXPECT_EQ(grid.Projectiles[0]->Timer.ElapsedMilliseconds, 500);
    grid.Resume();
    // After Resume, the paused clocks count on from where they stopped.
    WorldTestRoom::Elapse(20);
    EXPECT_EQ(ball.VerticalTimer.ElapsedMilliseconds, 20);
    EXPECT_EQ(grid.TickTimer.ElapsedMilliseconds, 20);
    EXPECT_EQ(grid.OccupiedCells[0]->Object->HitTimer.ElapsedMilliseconds, 20);
    EXPECT_EQ(grid.DestroyedGameObjects[0]->Timer.ElapsedMilliseconds, 20);
}

TEST_F(GameObjectGridTest, AShadowStrikeNeedsItsRangeAndHits) {
    // The ShadowStrike effect needs both a range and a hit count; with only one value the grid
    // throws and adds no projectile.
    EXPECT_THROW(grid.StartShadowStrike(1, 0, SkillEffect{Skill::Names::ShadowStrike, {5}}), std::invalid_argument);
    EXPECT_TRUE(grid.Projectiles.empty());
}

}  // namespace
}  // namespace vantorel
