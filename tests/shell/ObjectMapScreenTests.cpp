// The object map driven by its keys over a hand-made room: free and object-to-object movement,
// what each cell plays and says, the listener, the two options and their saving, the count, and
// the map opened from a running session.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameMenusTestSupport.h"
#include "framework/keys/KeyBlock.h"
#include "framework/sound/SoundManager.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameScreenClass.h"
#include "game/world/GameObject.h"
#include "game/world/GameObjectGrid.h"
#include "shell/menus/MainMenuClass.h"
#include "shell/screens/GameObjectMapScreen.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;
using Texts = std::vector<std::string>;
using Type = GameObject::GameObjectType;

// One sound that the map's own sound manager played: its file, its position (left at 0, 0 when the
// sound was played without one) and its pitch, where 100 is the pitch the tests expect for an
// unchanged sound. The defaulted comparison lets whole lists be checked with EXPECT_EQ.
struct Heard {
    std::string File;
    float X = 0;
    float Y = 0;
    float Pitch = 100;
    bool operator==(const Heard&) const = default;
};

// Prints a heard sound, so that a failed comparison shows which file, place and pitch differed.
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << heard.File << " at (" << heard.X << ", " << heard.Y << ") pitch " << heard.Pitch;
}

using HeardList = std::vector<Heard>;

// One sound heard.
HeardList Just(std::string file, float x, float y, float pitch) { return {{std::move(file), x, y, pitch}}; }

// Builds a room from cells the fixture owns, opens a map over it, and records every sound that map
// plays and how often it was closed.
class ObjectMapTest : public GameMenusTest {
protected:
    // Puts an object of the kind at (x, y) of the room.
    void Place(int32_t x, int32_t y, Type type = Type::Glass) {
        // Cells holds only raw pointers, so owned_ keeps each cell alive for the whole test,
        // including cells that an earlier map still points to after Cells is cleared.
        auto cell = std::make_unique<GameObjectGridCell>();
        cell->X = x;
        cell->Y = y;
        // Each object takes exactly the one cell it is placed on, at the same coordinates.
        cell->Object = std::make_unique<GameObject>(x, y, type, 1, 1);
        Cells.push_back(cell.get());
        owned_.push_back(std::move(cell));
    }
    // Opens the map over the room, speaking and playing nothing yet.
    void Open() {
        // The close callback counts closings, so the tests can check that closing runs it exactly
        // once.
        Map = std::make_shared<GameObjectMapScreen>(Cells, [this] { ++Closed; });
        // A plain play is recorded at (0, 0) and a positional play at its own position, so both
        // kinds show up in the same list in the order they happened.
        Map->Sounds->SoundPlayed.Subscribe([this](wembric::SoundManager*, const auto& args) {
            Sounds.push_back({args.File, 0, 0, args.Pitch});
        });
        Map->Sounds->SoundPlayed2D.Subscribe([this](wembric::SoundManager*, const auto& args) {
            Sounds.push_back({args.File, args.X, args.Y, args.Pitch});
        });
        TheGame->Screens.Push(Map);
        // Drops the title spoken when the map is pushed, so each test starts with nothing said.
        TakeTexts();
    }
    // Hands back what was recorded and empties the list, so the next check sees only new sounds.
    std::vector<Heard> TakeSounds() { return std::exchange(Sounds, {}); }
    // The live options, which the map reads and its toggles change.
    OptionsStorage& Options() { return *DataStorage::Options; }

    GameObjectMapScreen::CellList Cells;
    std::shared_ptr<GameObjectMapScreen> Map;
    std::vector<Heard> Sounds;
    int Closed = 0;

private:
    // Owns every cell placed during the test.
    std::vector<std::unique_ptr<GameObjectGridCell>> owned_;
};

// With no close callback and no recording, checks what the map's sound manager copies: the volume
// from the interface sounds, the pan step, volume step and pan mode from the object sounds. The
// listener starts at (10, 8).
TEST_F(ObjectMapTest, OpeningSpeaksTheTitleAndTheMapHearsLikeTheObjectSounds) {
    Place(4, 8);
    Globals::InterfaceSounds()->SetVolume(35);
    Globals::ObjectSounds()->SetSoundPanMode(wembric::Sound::PanMode::CustomFormula);
    TakeTexts();
    // A null close callback is accepted, and nothing is subscribed, so only the spoken title is
    // checked.
    Map = std::make_shared<GameObjectMapScreen>(Cells, nullptr);
    TheGame->Screens.Push(Map);
    EXPECT_EQ(TakeTexts(),
              Texts{"Object map. Arrows move the cursor, W and S move the listener, Escape closes the map."});
    const wembric::SoundManager& sounds = *Map->Sounds;
    EXPECT_FLOAT_EQ(sounds.Volume(), 35);
    EXPECT_FLOAT_EQ(sounds.PanStep(), Globals::ObjectSounds()->PanStep());
    EXPECT_FLOAT_EQ(sounds.VolumeStep(), Globals::ObjectSounds()->VolumeStep());
    EXPECT_EQ(sounds.SoundPanMode(), wembric::Sound::PanMode::CustomFormula);
    EXPECT_FLOAT_EQ(sounds.MaxDistance(), 1000);
    EXPECT_FLOAT_EQ(sounds.BehindPitchDecrease(), 15);
    EXPECT_FLOAT_EQ(sounds.ListenerX(), 10);
    EXPECT_FLOAT_EQ(sounds.ListenerY(), 8);
    EXPECT_EQ(Map->Cells.size(), 1u);
}

TEST_F(ObjectMapTest, FreeMovementWalksCellByCellAndStopsSilentlyAtTheEdges) {
    Place(8, 8, Type::Closet);
    Open();
    // The cursor starts at (10, 8) and moves 2 per step: one Left lands on the closet at (8, 8),
    // which is named and previewed at its own position.
    EXPECT_EQ(Say(WbKeys::LEFT), Texts{"closet"});
    EXPECT_EQ(TakeSounds(), Just("Objects/Closet/Preview.ogg", 8, 8, 100));
    // Four more steps of 2 take x from 8 to 0, the left edge.
    for (int i = 0; i < 4; ++i) Tap(WbKeys::LEFT);
    EXPECT_EQ(Map->CursorX, 0);
    TakeSounds();
    TakeTexts();
    // At (0, 8), Left and Down are both at an edge: they say nothing, play nothing and leave the
    // cursor where it is.
    const std::vector<std::pair<WbKeys, std::pair<int32_t, int32_t>>> edges{
        {WbKeys::LEFT, {0, 8}}, {WbKeys::DOWN, {0, 8}}};
    for (const auto& [key, cursor] : edges) {
        EXPECT_EQ(Say(key), Texts{});
        EXPECT_EQ(std::make_pair(Map->CursorX, Map->CursorY), cursor);
    }
    EXPECT_EQ(TakeSounds(), HeardList{});
    Tap(WbKeys::UP);
    // An empty cell plays the empty-cell sound at the cell, here (0, 10).
    EXPECT_EQ(TakeSounds(), Just("Game/MapEmpty.ogg", 0, 10, 100));
    // Thirty steps up from row 10 reach row 46 after 18 of them; fifteen steps right from column 0
    // reach column 20 after 10. The remaining 12 and 5 presses are silent, which gives 18 + 10
    // sounds.
    for (int i = 0; i < 30; ++i) Tap(WbKeys::UP);
    for (int i = 0; i < 15; ++i) Tap(WbKeys::RIGHT);
    EXPECT_EQ(std::make_pair(Map->CursorX, Map->CursorY), std::make_pair(20, 46));
    EXPECT_EQ(TakeSounds().size(), 18u + 10u) << "one sound per step, none beyond the top and right edges";
}

// With object types off, an object's cell still plays its preview but speaks no name.
TEST_F(ObjectMapTest, WithTypesOffOnlyTheSoundTellsTheCell) {
    Options().ObjectMapAnnounceObjectType = false;
    Place(10, 10, Type::Television);
    Open();
    EXPECT_EQ(Say(WbKeys::UP), Texts{});
    EXPECT_EQ(TakeSounds(), Just("Objects/Television/Preview.ogg", 10, 10, 100));
}

TEST_F(ObjectMapTest, MovingModeJumpsToTheNearestObject) {
    struct Case {
        std::pair<int32_t, int32_t> From;
        std::vector<std::pair<int32_t, int32_t>> Objects;
        WbKeys Key;
        std::pair<int32_t, int32_t> To;
    };
    // For Up and Down the nearest row beyond the cursor wins, then the nearest column, with a tie
    // going to the left; Left and Right look only along the cursor's own row. With nothing found,
    // the cursor stays and nothing is heard.
    const std::vector<Case> cases{
        {{10, 20}, {{4, 16}, {16, 16}}, WbKeys::DOWN, {4, 16}},   // equally near: the left one
        {{10, 20}, {{12, 18}, {2, 18}}, WbKeys::DOWN, {12, 18}},  // the nearer column
        {{10, 20}, {{10, 12}, {10, 18}}, WbKeys::DOWN, {10, 18}},  // the nearer row first
        {{10, 20}, {{0, 46}, {20, 40}}, WbKeys::UP, {20, 40}},
        {{10, 20}, {{10, 22}, {10, 46}, {4, 20}}, WbKeys::LEFT, {4, 20}},
        {{10, 20}, {{18, 20}, {4, 20}}, WbKeys::RIGHT, {18, 20}},
        {{10, 20}, {{10, 22}, {12, 18}}, WbKeys::LEFT, {10, 20}},  // nothing left of it in the row
        {{10, 20}, {{10, 22}}, WbKeys::DOWN, {10, 20}},             // nothing below
    };
    Options().ObjectMapObjectMovingModeEnabled = true;
    for (const auto& test : cases) {
        // Only the list is cleared; owned_ still holds the earlier cells, so the map closed at the
        // end of the previous case never points at freed cells.
        Cells.clear();
        for (auto [x, y] : test.Objects) Place(x, y);
        Open();
        // The cursor is set directly, so each case starts from (10, 20) without any movement
        // sounds.
        Map->CursorX = test.From.first;
        Map->CursorY = test.From.second;
        const Texts said = Say(test.Key);
        EXPECT_EQ(std::make_pair(Map->CursorX, Map->CursorY), test.To) << test.To.first << "," << test.To.second;
        if (test.To == test.From) {
            EXPECT_EQ(said, Texts{});
            EXPECT_EQ(TakeSounds(), HeardList{});
        } else {
            EXPECT_EQ(said, Texts{"glass"});
            const auto x = static_cast<float>(test.To.first);
            const auto y = static_cast<float>(test.To.second);
            EXPECT_EQ(TakeSounds(), Just("Objects/Glass/Preview.ogg", x, y, 100));
        }
        // Escape closes this case's map before the next case opens a new one.
        Tap(WbKeys::ESCAPE);
    }
}

// The listener steps 2 rows per press, from row 8 up to row 46. Its sound is plain and rises 3 in
// pitch per row step: row 10 gives 103, row 46 gives 100 + 3 × 19 = 157, and one step back down to
// 44 gives 154.
TEST_F(ObjectMapTest, TheListenerMovesBetweenTheLowestAndHighestRowWithARisingSound) {
    Open();
    EXPECT_EQ(Say(WbKeys::S), Texts{});
    EXPECT_EQ(TakeSounds(), HeardList{}) << "it stands on the lowest row already";
    Tap(WbKeys::W);
    EXPECT_EQ(TakeSounds(), Just("Game/MapListenerMove.ogg", 0, 0, 103));
    EXPECT_FLOAT_EQ(Map->Sounds->ListenerY(), 10);
    for (int i = 0; i < 20; ++i) Tap(WbKeys::W);
    auto heard = TakeSounds();
    // From row 10, twenty presses reach row 46 after 18 of them; the last two are silent.
    ASSERT_EQ(heard.size(), 18u);
    EXPECT_FLOAT_EQ(heard.back().Pitch, 157);
    EXPECT_EQ(Map->ListenerY, 46);
    // Only the listener's Y moves; its X and the cursor keep their places.
    EXPECT_FLOAT_EQ(Map->Sounds->ListenerX(), 10);
    EXPECT_EQ(std::make_pair(Map->CursorX, Map->CursorY), std::make_pair(10, 8)) << "the cursor stays";
    Tap(WbKeys::S);
    EXPECT_EQ(TakeSounds(), Just("Game/MapListenerMove.ogg", 0, 0, 154));
}

// O speaks how many cells the map was given. The second map opens after Escape closed the first
// one and sees both placed cells.
TEST_F(ObjectMapTest, TheCountTellsTheOccupiedCells) {
    Open();
    EXPECT_EQ(Say(WbKeys::O), Texts{"0 objects"});
    Tap(WbKeys::ESCAPE);
    Place(0, 8);
    Place(20, 46, Type::Mine);
    Open();
    EXPECT_EQ(Say(WbKeys::O), Texts{"2 objects"});
}

// F1 turns object types off. F2 pressed twice turns moving between objects on and then off again.
// The options file is written only when Escape closes the map, which returns to the main menu and
// runs the close callback once.
TEST_F(ObjectMapTest, TogglingAnOptionSavesTheOptionsOnceWhenTheMapCloses) {
    Open();
    fs::remove(DataStorage::OptionsPath);
    EXPECT_EQ(Say(WbKeys::F1), Texts{"Object types off"});
    EXPECT_EQ(Say(WbKeys::F2), Texts{"Moving between objects"});
    EXPECT_EQ(Say(WbKeys::F2), Texts{"Moving cell by cell"});
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath)) << "nothing is saved before closing";
    Tap(WbKeys::ESCAPE);
    EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
    EXPECT_EQ(Closed, 1);
    ASSERT_TRUE(fs::exists(DataStorage::OptionsPath));
    DataStorage::LoadOptions();
    EXPECT_FALSE(Options().ObjectMapAnnounceObjectType);
    EXPECT_FALSE(Options().ObjectMapObjectMovingModeEnabled);

    // Without a toggle nothing is saved; every map binds its keys afresh.
    fs::remove(DataStorage::OptionsPath);
    Open();
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Closed, 2);
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
    Open();
    EXPECT_EQ(Say(WbKeys::F1), Texts{"Object types on"}) << "one handler answers the key";
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Closed, 3);
    EXPECT_TRUE(fs::exists(DataStorage::OptionsPath));
}

// Popping the map and dropping the last reference to it, without Escape, must still leave every
// action of the object map's key block with no Pressed subscriber.
TEST_F(ObjectMapTest, AMapDroppedWithoutClosingLeavesNoHandlerBehind) {
    Open();
    TheGame->Screens.Pop();
    Map.reset();
    const auto& actions = DataStorage::KeyMaps->GetBlock(DataStorage::ObjectMapKeysBlock).KeyActions();
    for (const auto& [name, action] : actions) EXPECT_EQ(action->Pressed.Count(), 0u) << name;
}

// Two Returns from the main menu start a session. M then opens a map over the session's grid,
// pausing the point counter. Escape brings the session back to the top, plays the closing sound,
// resumes the counter and leaves the normal game mode current.
TEST_F(ObjectMapTest, TheMapKeyOfASessionOpensTheMapOverItsRoomAndEscapeResumesIt) {
    Tap(WbKeys::RETURN);
    Tap(WbKeys::RETURN);
    auto session = TopAs<GameScreenClass>();
    ASSERT_NE(session, nullptr);
    RunUntil([&] { return session->Phase == GameScreenClass::Playing; });
    Frame();
    TakeTexts();
    Tap(WbKeys::M);
    auto map = TopAs<GameObjectMapScreen>();
    ASSERT_NE(map, nullptr);
    // The same address shows that the map reads the grid's own occupied-cell list rather than a
    // copy of it.
    EXPECT_EQ(&map->Cells, &session->Process->Grid->OccupiedCells);
    EXPECT_GE(map->Cells.size(), 25u);
    EXPECT_TRUE(Globals::PointCounter().Paused);
    EXPECT_EQ(Say(WbKeys::O), Texts{std::to_string(map->Cells.size()) + " objects"});
    TakePlayed();
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top(), session);
    EXPECT_EQ(TakePlayed(), Texts{"Game/MapClose.ogg"});
    EXPECT_FALSE(Globals::PointCounter().Paused);
    EXPECT_EQ(GameMode::Current, &GameMode::Normal);
}

}  // namespace
}  // namespace vantorel::testing
