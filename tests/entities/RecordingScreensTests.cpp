// The recordings menu and the recording player screen: the list following its folder every 250 ms
// of frame time, a recording made by the recorder opened and driven by keys (time, start, pause,
// seeks by marks, volume), recordings that do not load (logged only when reading raised an error),
// and a close that never waits for the playback thread. Playback runs on the test's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

#include "RecordingTestSupport.h"
#include "entities/dialogs/PopupDialog.h"
#include "entities/recording/RecordingFormat.h"
#include "entities/recording/RecordingPlayerScreen.h"
#include "entities/recording/RecordingPlayerScreenInterface.h"
#include "entities/recording/RecordingSelectionMenu.h"
#include "entities/recording/SoundManagerRecorder.h"
#include "framework/core/Culture.h"
#include "framework/core/Timers.h"

namespace wembric::testing {
namespace {

// A screen that does nothing on update, pushed under every menu so a test can check that closing
// the menu leaves exactly this screen on top.
class PlainScreen : public Screen {
public:
    void Update(float) override {}
};

// Spoken after "Loading..." when a recording opens with hints on; without hints the screen says
// only "Ready.".
const std::string Hint =
    "Ready. To start playback, press Spacebar. Press spacebar to pause and unpause playback. To rewind by 5 "
    "seconds, use the left and right arrow keys. Rewind by 30 seconds using the arrow keys while holding down "
    "the ctrl key. To exit the player, press escape.";
// The text the popup speaks after "Loading..." for every recording that fails to open, whether
// reading raised an error or not.
const std::string LoadingError = "An error occurred while loading the recording. This recording may be corrupted.";

class RecordingScreensTest : public RecordingTest {
protected:
    // Directory ends in a slash because Touch, Record and the tests append bare file names to it;
    // Below is pushed before any menu so it is always the bottom screen.
    void SetUp() override {
        RecordingTest::SetUp();
        Directory = (Folder / "recordings").string() + "/";
        TheGame->Screens.Push(Below);
    }

    // The gate opens first so a playback thread held in its sleep can return, then still-playing
    // players are stopped and waited for before the screens, the menu and the base fixture go
    // away.
    void TearDown() override {
        Gate->store(true);
        for (const auto& player : Players) {
            if (player->IsPlaying()) StopAndWait(*player);
        }
        Players.clear();
        TheGame->Screens.Screens.clear();
        Menu.reset();
        RecordingTest::TearDown();
    }

    // Errors collects reported exceptions, and the two counters count player-screen and menu
    // closes; NewPlayer is replaced so each player reads the fixture's Timing when it is made and
    // is kept in Players for the test and TearDown.
    std::shared_ptr<RecordingSelectionMenu> OpenMenu(bool showHints = false) {
        Menu = std::make_shared<RecordingSelectionMenu>(
            Directory, ".wrc", showHints, nullptr, [this](std::exception_ptr error) { Errors.push_back(error); },
            [this] { ++PlayersClosed; }, [this] { ++MenusClosed; });
        Menu->NewPlayer = [this] {
            Players.push_back(std::make_shared<RecordingPlayer>(Timing));
            return Players.back();
        };
        TheGame->Screens.Push(Menu);
        return Menu;
    }

    // A snapshot of the item texts in menu order, "Go back" included.
    std::vector<std::string> ItemTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : Menu->Items) texts.push_back(item->Text);
        return texts;
    }

    // The refresh tests treat 25 frames as 250 ms of frame time and 24 frames as short of it.
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) Frame();
    }

    // Puts an empty file (or folder) into the recordings folder.
    void Touch(const std::string& name) const {
        // Makes the folder first, so touching works right after a test removed or never made it.
        std::filesystem::create_directories(Directory);
        // The unnamed stream creates or empties the file and closes it at the end of the
        // statement.
        std::ofstream(Directory + name, std::ios::binary);
    }

    // A recording of one looping sound, made by the recorder: marks at 0, 5 s, 10 s... and the end
    // 2 s after the last one.
    void Record(const std::string& name, int marks) {
        std::filesystem::create_directories(Directory);
        auto manager = std::make_shared<SoundManager>(10, Sound::PanMode::Normal);
        SoundManagerRecorder recorder(false, Clock.Source());
        recorder.AddSoundManager(manager);
        // The clock is set to 0 before Start and the sound starts at 10 ms; each loop pass moves
        // both the clock and the delta timers 5000 ms before one recorder update.
        Clock.SetMilliseconds(0);
        recorder.Start(Directory + name, false);
        Clock.SetMilliseconds(10);
        manager->Play("Loop.wav", true, 0, 100, 100, 0);
        for (int mark = 1; mark < marks; ++mark) {
            Clock.SetMilliseconds(mark * 5000);
            DeltaBasedTimerContract::UpdateAll(5000);
            recorder.Update();
        }
        // With 3 marks the clock stops at 2 * 5000 + 2000 = 12000 ms, which the player shows as
        // 00:00:12.000; with 14 marks it stops at 67000 ms, shown as 00:01:07.000.
        Clock.SetMilliseconds((marks - 1) * 5000 + 2000);
        recorder.Stop(0);
        // Saving runs in the background, so this waits up to 10 s, then runs one more update
        // before the state is checked as Idle.
        ASSERT_TRUE(WaitFor([&] { return !recorder.IsSaving(); }));
        recorder.Update();
        ASSERT_EQ(recorder.State(), SoundManagerRecorderState::Idle);
    }

    // Null when the top screen is not a player screen, for example when a popup is on top.
    std::shared_ptr<RecordingPlayerScreen> PlayerScreen() const {
        return std::dynamic_pointer_cast<RecordingPlayerScreen>(TheGame->Screens.Top());
    }

    // Opens the menu's current item and returns the player screen on top.
    std::shared_ptr<RecordingPlayerScreen> OpenCurrent() {
        // RETURN activates the current item; in most tests the folder holds one recording, so that
        // is the only recording item.
        Tap(WbKeys::RETURN);
        auto screen = PlayerScreen();
        // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
        // returning void; callers assert the result themselves.
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Seeks are served by the playback thread, so this polls until the mark index matches; on a
    // timeout the message shows the mark it reached.
    static void WaitForMark(RecordingPlayer& player, int32_t mark) {
        ASSERT_TRUE(WaitFor([&] { return player.MarkIndex() == mark; })) << "mark " << player.MarkIndex();
    }

    std::string Directory;
    std::shared_ptr<PlainScreen> Below = std::make_shared<PlainScreen>();
    std::shared_ptr<RecordingSelectionMenu> Menu;
    std::vector<std::shared_ptr<RecordingPlayer>> Players;
    std::vector<std::exception_ptr> Errors;
    int PlayersClosed = 0;
    int MenusClosed = 0;
    // Playback sleeps stay shut while the gate is closed.
    std::shared_ptr<std::atomic<bool>> Gate = std::make_shared<std::atomic<bool>>(true);
    // Read by NewPlayer each time a player is made, so a test may change it before opening a
    // recording.
    RecordingPlayer::Timing Timing = PlayerTiming();
};

// [SECTION] The menu

TEST_F(RecordingScreensTest, AMissingFolderListsNoRecordingsAndGoBack) {
    // With no folder, the only items are a disabled notice and "Go back", which is also the escape
    // item.
    OpenMenu();
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Your recordings."}));
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"No recordings.", "Go back"}));
    EXPECT_FALSE(Menu->Items[0]->Enabled);
    EXPECT_EQ(Menu->EscapeItem, Menu->Items[1]);
    // RETURN on the disabled notice opens nothing, so the menu stays on top.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TheGame->Screens.Top(), Menu) << "the notice is not activatable";
    Frames(25);
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"No recordings.", "Go back"}));
    // -1 is the count for a missing folder, while 0 means an empty one, as the next test shows.
    EXPECT_EQ(Menu->FileCount, -1);
}

// Only plain files directly in the folder with exactly ".wrc" are listed, named without the
// extension; the ".wrc" folder, the ".bak" file and the file in "inner" are left out.
TEST_F(RecordingScreensTest, TheListFollowsTheFolderEvery250MillisecondsOfFrameTime) {
    Touch("first.wrc");
    Touch("notes.txt");
    Touch("first.wrc.bak");
    std::filesystem::create_directories(Directory + "folder.wrc");
    std::filesystem::create_directories(Directory + "inner");
    std::ofstream(Directory + "inner/deep.wrc");
    OpenMenu();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"first", "Go back"})) << "top folder, own extension only";
    Tap(WbKeys::DOWN);
    // Index 1 is "Go back", so the test can check that the index survives the rebuild.
    ASSERT_EQ(Menu->CurrentIndex, 1);
    TakeTexts();

    Touch("second.wrc");
    // Restarting the timer makes the 250 ms count start here, so 24 frames keep two items and the
    // 25th frame rebuilds the list.
    Menu->RefreshTimer.Restart();
    Frames(24);
    EXPECT_EQ(ItemTexts().size(), 2u) << "not before 250 ms";
    Frame();
    auto items = ItemTexts();
    ASSERT_EQ(items.size(), 3u);
    // Compared as a set: this test does not check the order of the two names.
    EXPECT_EQ(std::set<std::string>(items.begin(), items.begin() + 2), (std::set<std::string>{"first", "second"}));
    EXPECT_EQ(items[2], "Go back");
    EXPECT_EQ(Menu->EscapeItem, Menu->Items[2]);
    EXPECT_EQ(Menu->CurrentIndex, 1) << "the index stays";
    EXPECT_TRUE(TakeTexts().empty()) << "the menu says nothing when its items change";

    // The same number of files: the list stays as it was.
    std::filesystem::rename(Directory + "second.wrc", Directory + "third.wrc");
    Frames(25);
    EXPECT_EQ(ItemTexts(), items);

    // END selects the last item, index 2, so removing both files leaves the index past the end of
    // the two-item list.
    Tap(WbKeys::END);
    ASSERT_EQ(Menu->CurrentIndex, 2);
    std::filesystem::remove(Directory + "first.wrc");
    std::filesystem::remove(Directory + "third.wrc");
    Frames(25);
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"No recordings.", "Go back"}));
    EXPECT_EQ(Menu->CurrentIndex, 1) << "an index past the end moves to the last item";
    EXPECT_EQ(Menu->FileCount, 0);
}

// Recordings are listed by name, capital and small letters alike; the game's own names carry the
// date and time, so they come oldest first.
TEST_F(RecordingScreensTest, RecordingsAreListedInNameOrderWhateverTheCase) {
    // Names compare letter by letter, case ignored: "10-00-00" comes before "9-59-59" because '1'
    // sorts before '9', and "Recording 2024_03" after "recording 2024_01".
    const std::vector<std::string> sorted{"Best run", "best run", "recording 2024_01_02 10-00-00",
                                          "recording 2024_01_02 9-59-59", "Recording 2024_03_01 08-00-00",
                                          "training"};
    // Made in name order: folders that list newest first, or by hash, do not give it back.
    for (const auto& name : sorted) Touch(name + ".wrc");
    OpenMenu();
    auto expected = sorted;
    expected.push_back("Go back");
    // The order must match exactly, with "Go back" last.
    EXPECT_EQ(ItemTexts(), expected);
}

// Removing the folder sets the count to -1, so a new folder with one file is listed again even
// though the first listing also held one file.
TEST_F(RecordingScreensTest, AFolderThatComesBackIsListedWhateverItsCount) {
    Touch("old.wrc");
    OpenMenu();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"old", "Go back"}));
    std::filesystem::remove_all(Directory);
    Frames(25);
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"No recordings.", "Go back"}));
    Touch("new.wrc");
    Frames(25);
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"new", "Go back"}));
}

TEST_F(RecordingScreensTest, EscapeAndTheBackItemCloseTheMenu) {
    // Each pass opens a fresh menu over Below and resets the counter, so each key must close
    // exactly one menu.
    for (WbKeys key : {WbKeys::ESCAPE, WbKeys::RETURN}) {
        SCOPED_TRACE(static_cast<int>(key));
        MenusClosed = 0;
        OpenMenu();
        // Index 1 is "Go back", because the folder does not exist here.
        Menu->CurrentIndex = 1;
        Tap(key);
        EXPECT_EQ(TheGame->Screens.Top(), Below);
        EXPECT_EQ(MenusClosed, 1);
    }
}

TEST_F(RecordingScreensTest, TheTitleFollowsTheHintFlagAndTheCulture) {
    // With the hint flag the title also gives the navigation keys.
    OpenMenu(true);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Your recordings. Use up and down arrows to move through the "
                                                     "menu. Press enter to activate an item"}));
    // Changing the culture affects menus opened afterwards; the second menu is pushed over the
    // first.
    Culture::SetCurrentUICulture("cs-CZ");
    OpenMenu(false);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Vaše záznamy."}));
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"Žádné záznamy.", "Zpět"}));
}

TEST_F(RecordingScreensTest, EveryCultureHasTheTenTextsAndOthersFallBackToEnglish) {
    const std::vector<std::string> keys = {"Loaded",
                                           "LoadedWithHint",
                                           "Loading",
                                           "LoadingError",
                                           "RecordingSelectionMenuBack",
                                           "RecordingSelectionMenuNoRecordings",
                                           "RecordingSelectionMenuTitle",
                                           "RecordingSelectionMenuTitleWithHint",
                                           "Time",
                                           "Volume"};
    const auto& texts = RecordingPlayerScreenInterface::Resources();
    // Each of the five cultures must have its own entry for all ten keys; for "Loaded" and the
    // back item the text must also differ from the English one.
    for (const char* culture : {"cs", "id", "ru", "sr", "tr"}) {
        for (const auto& key : keys) {
            auto own = texts.Find(key, culture);
            ASSERT_TRUE(own.has_value()) << culture << " " << key;
            if (key == "Loaded" || key == "RecordingSelectionMenuBack") {
                EXPECT_NE(*own, *texts.Find(key, "en")) << culture << " " << key;
            }
        }
    }
    // A culture with no entries, such as "de", falls back to the English text.
    EXPECT_EQ(texts.Find("Loading", "de"), "Loading...");
    EXPECT_EQ(texts.Find("Loading", "en"), "Loading...");
    EXPECT_EQ(texts.Find("Loading", "ru"), "Загрузка...");
    EXPECT_EQ(texts.Find("Loaded", "de"), "Ready.");
    Culture::SetCurrentUICulture("tr");
    // The argument is put into the Turkish volume text as given.
    EXPECT_EQ(RecordingPlayerScreenInterface::Format("Volume", {"105"}), "Ses düzeyi %105");
    // An argument that looks like a placeholder is not expanded a second time.
    EXPECT_EQ(RecordingPlayerScreenInterface::Format("Time", {"{1}", "b"}), "{1} / b") << "arguments stay as given";
}

// [SECTION] The player screen

TEST_F(RecordingScreensTest, ARecordingMadeByTheRecorderOpensAndSaysItIsReady) {
    // Three marks give a 12 s recording: marks at 0, 5 s and 10 s, and the end 2 s later.
    Record("session.wrc", 3);
    // Both passes open the same file from a fresh menu; PlayersClosed keeps counting across them,
    // so it reads 1 and then 2.
    for (bool hints : {true, false}) {
        SCOPED_TRACE(hints);
        OpenMenu(hints);
        TakeTexts();
        auto screen = OpenCurrent();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->RecordingPath, Directory + "session.wrc");
        EXPECT_EQ(screen->ShowHints, hints);
        EXPECT_EQ(screen->Player, Players.back());
        EXPECT_TRUE(screen->Player->IsLoaded());
        EXPECT_EQ(screen->TotalTimeText, "00:00:12.000");
        EXPECT_EQ(TakeSpoken(),
                  (std::vector<SpokenText>{{"Loading...", true}, {hints ? Hint : std::string("Ready."), true}}));
        Frames(3);
        EXPECT_TRUE(TakeTexts().empty()) << "volume 1.0 is not announced";
        Tap(WbKeys::ESCAPE);
        EXPECT_EQ(TheGame->Screens.Top(), Menu);
        EXPECT_EQ(PlayersClosed, hints ? 1 : 2);
        // The second ESCAPE closes the menu, so the next pass starts again with Below on top.
        Tap(WbKeys::ESCAPE);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(RecordingScreensTest, KeysTellTheTimeStartPauseAndSeekByMarks) {
    // Fourteen marks from 0 to 65 s and an end at 67 s, so the total time reads 00:01:07.000.
    Record("long.wrc", 14);
    OpenMenu();
    auto screen = OpenCurrent();
    ASSERT_NE(screen, nullptr);
    RecordingPlayer& player = *screen->Player;
    TakeTexts();

    // Before playback starts, T reports position zero against the total time.
    Tap(WbKeys::T);
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"00:00:00.000 / 00:01:07.000", true}}));
    Tap(WbKeys::SPACE);
    ASSERT_TRUE(player.IsPlaying());
    // Playback follows the test clock, so the clock is moved 1500 ms and the test waits for the
    // thread to catch up.
    PlayTo(player, 1500);
    Tap(WbKeys::T);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"00:00:01.500 / 00:01:07.000"}));
    Tap(WbKeys::SPACE);
    ASSERT_TRUE(WaitFor([&] { return player.IsPaused(); }));
    Tap(WbKeys::SPACE);
    ASSERT_TRUE(WaitFor([&] { return !player.IsPaused(); }));

    // RIGHT moves one mark, Ctrl+RIGHT six and LEFT one back, with either Ctrl key: 0 to 1, 7, 6,
    // 12, then 13, the last mark.
    Tap(WbKeys::RIGHT);
    WaitForMark(player, 1);
    Tap(WbKeys::RIGHT, {WbKeys::LCTRL});
    WaitForMark(player, 7);
    Tap(WbKeys::LEFT);
    WaitForMark(player, 6);
    Tap(WbKeys::RIGHT, {WbKeys::RCTRL});
    WaitForMark(player, 12);
    Tap(WbKeys::RIGHT);
    WaitForMark(player, 13);

    // Ctrl+Left held down: every repeat asks for one more 6-mark jump, and no other.
    Down(WbKeys::LCTRL);
    // The first press jumps from 13 to 7, the repeat from 7 to 1, and the frames that follow
    // without a repeat must not move it again.
    Down(WbKeys::LEFT);
    Frames(2);
    WaitForMark(player, 7);
    Down(WbKeys::LEFT, true);
    Frame();
    WaitForMark(player, 1);
    Frames(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.MarkIndex(), 1);
    Up(WbKeys::LEFT);
    Up(WbKeys::LCTRL);
    Frame();
    TakeTexts();
    Tap(WbKeys::T);
    // Mark 1 lies at 5 s, so the time reads 00:00:05.000.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"00:00:05.000 / 00:01:07.000"}));

    // Past the last mark the playback ends at once; Space starts it again from the first mark.
    Tap(WbKeys::RIGHT, {WbKeys::LCTRL});
    WaitForMark(player, 7);
    Tap(WbKeys::RIGHT, {WbKeys::LCTRL});
    WaitForMark(player, 13);
    Tap(WbKeys::RIGHT, {WbKeys::LCTRL});
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    EXPECT_EQ(player.Position(), 0);
    Tap(WbKeys::SPACE);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.MarkIndex(), 0);
    EXPECT_TRUE(TakeTexts().empty()) << "seeks, start, pause and resume say nothing";
}

// Each key press changes the volume by 0.05, between 0 and 2.
TEST_F(RecordingScreensTest, VolumeKeysStepByFivePercentBetweenZeroAndTwo) {
    Record("loud.wrc", 2);
    OpenMenu();
    auto screen = OpenCurrent();
    ASSERT_NE(screen, nullptr);
    RecordingPlayer& player = *screen->Player;
    TakeTexts();

    // While playing the change is a request that the playback thread serves.
    Tap(WbKeys::SPACE);
    Tap(WbKeys::UP);
    // Compared exactly, so the volume must come out as the float 1.05f.
    ASSERT_TRUE(WaitFor([&] { return player.Volume() == 1.05f; }));
    // The announcement is checked after a frame, once the playback thread has served the change.
    Frame();
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"Volume 105%", true}}));
    StopAndWait(player);

    // Once stopped, presses change the volume at once: 1.05 plus 19 steps of 0.05 gives 2.0.
    for (int press = 0; press < 19; ++press) Tap(WbKeys::UP);
    EXPECT_EQ(player.Volume(), 2.0f);
    EXPECT_EQ(TakeTexts().back(), "Volume 200%");
    // A press at the limit leaves the volume unchanged and says nothing.
    Tap(WbKeys::UP);
    EXPECT_EQ(player.Volume(), 2.0f);
    EXPECT_TRUE(TakeTexts().empty());

    // Forty steps from 200% to 0% give one announcement each, from 195% down to 0%.
    for (int press = 0; press < 40; ++press) Tap(WbKeys::DOWN);
    EXPECT_EQ(player.Volume(), 0.0f);
    auto said = TakeTexts();
    ASSERT_EQ(said.size(), 40u);
    EXPECT_EQ(said[0], "Volume 195%");
    EXPECT_EQ(said[39], "Volume 0%");
    Tap(WbKeys::DOWN);
    EXPECT_EQ(player.Volume(), 0.0f);
    EXPECT_TRUE(TakeTexts().empty());
}

// [SECTION] Recordings that do not load

TEST_F(RecordingScreensTest, ARecordingThatCannotBeReadIsReportedAndLogged) {
    std::filesystem::create_directories(Directory);
    // Plain text, not a compressed recording, so reading it raises an error.
    std::ofstream(Directory + "broken.wrc", std::ios::binary) << "no brotli stream at all";
    OpenMenu();
    int opened = 0;
    // ESCAPE, RETURN and keypad ENTER each close the popup; Errors grows by one for each opening,
    // and each entry is a format error.
    for (WbKeys closing : {WbKeys::ESCAPE, WbKeys::RETURN, WbKeys::KP_ENTER}) {
        SCOPED_TRACE(static_cast<int>(closing));
        TakeTexts();
        Tap(WbKeys::RETURN);
        ++opened;
        ASSERT_NE(std::dynamic_pointer_cast<PopupDialog>(TheGame->Screens.Top()), nullptr);
        EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Loading...", LoadingError}));
        ASSERT_EQ(Errors.size(), static_cast<std::size_t>(opened));
        EXPECT_THROW(std::rethrow_exception(Errors.back()), RecordingFormatException);
        Tap(closing);
        EXPECT_EQ(TheGame->Screens.Top(), Menu) << "the dialog and the player screen close together";
        EXPECT_EQ(PlayersClosed, opened);
        // Back on top, the menu says its title again.
        EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Your recordings."}));
        EXPECT_FALSE(Players.back()->IsLoaded());
    }
}

TEST_F(RecordingScreensTest, ARejectedOrVanishedRecordingIsReportedWithoutALog) {
    std::filesystem::create_directories(Directory);
    struct Case {
        const char* Name;
        bool Vanishes;
    };
    // Neither case raises an error: in one the sound the recording names is missing, in the other
    // the file is removed after the menu has listed it.
    for (Case item : {Case{"rejected", false}, Case{"vanished", true}}) {
        SCOPED_TRACE(item.Name);
        // A recording whose sound file is gone is rejected by the player without an error.
        WriteRecording(Directory + "only.wrc",
                       "0:10|c:0|d:1|e:0|f\r\n0:900|A\r\nMark:0\r\nInfo:0|100:50:3:0:5:0:3:100:0:0\r\nEndMark\r\n"
                       "Dict\r\n0:Gone.wav\r\nEndDict");
        OpenMenu();
        // Removing the file after the menu opened keeps its item in the list, so RETURN still
        // tries to open it.
        if (item.Vanishes) std::filesystem::remove(Directory + "only.wrc");
        TakeTexts();
        Tap(WbKeys::RETURN);
        ASSERT_NE(std::dynamic_pointer_cast<PopupDialog>(TheGame->Screens.Top()), nullptr);
        EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Loading...", LoadingError}));
        Tap(WbKeys::ESCAPE);
        EXPECT_EQ(TheGame->Screens.Top(), Menu);
        Tap(WbKeys::ESCAPE);
    }
    EXPECT_TRUE(Errors.empty());
    // Each pass opened and closed one player screen.
    EXPECT_EQ(PlayersClosed, 2);
}

// [SECTION] Threads

TEST_F(RecordingScreensTest, ClosingStopsPlaybackWithoutWaitingForItsThread) {
    // Timing is changed before the menu opens, so the player it makes uses the held sleep.
    Record("held.wrc", 2);
    // Playback cycles stay inside their sleep until the gate opens.
    Gate->store(false);
    auto held = std::make_shared<std::atomic<bool>>(false);
    // The sleep marks that it was entered, then polls the gate every millisecond until the gate
    // opens.
    Timing.Sleep = [gate = Gate, held](int32_t) {
        held->store(true);
        while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    OpenMenu();
    auto screen = OpenCurrent();
    ASSERT_NE(screen, nullptr);
    std::shared_ptr<RecordingPlayer> player = screen->Player;
    Tap(WbKeys::SPACE);
    ASSERT_TRUE(player->IsPlaying());
    // Waits until the playback thread is inside its sleep before closing.
    ASSERT_TRUE(WaitFor([&] { return held->load(); }));
    // ESCAPE returns at once while the thread is held: the menu is on top and the player is still
    // playing.
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(TheGame->Screens.Top(), Menu);
    EXPECT_EQ(PlayersClosed, 1);
    EXPECT_TRUE(player->IsPlaying()) << "the stop is a request served by the held thread";
    // Once the gate opens, the thread wakes and ends playback; TearDown also opens the gate if an
    // assertion stops the test earlier.
    Gate->store(true);
    EXPECT_TRUE(WaitFor([&] { return !player->IsPlaying(); }));
}

TEST(RecordingPlayerScreenTime, FormatsMillisecondsAsClockTime) {
    struct Case {
        int64_t Milliseconds;
        const char* Text;
    };
    // Below one day the text is hh:mm:ss.mmm, and from one day on an unpadded day count comes
    // first: 93784005 ms is 1 day, 2 h, 3 min, 4 s and 5 ms. Every negative value, int64 minimum
    // included, gives zero.
    for (Case item : {Case{0, "00:00:00.000"}, Case{65'250, "00:01:05.250"}, Case{86'399'999, "23:59:59.999"},
                      Case{86'400'000, "1:00:00:00.000"}, Case{93'784'005, "1:02:03:04.005"},
                      Case{12 * 86'400'000LL + 7, "12:00:00:00.007"}, Case{-1, "00:00:00.000"},
                      Case{-93'784'005, "00:00:00.000"}, Case{std::numeric_limits<int64_t>::min(), "00:00:00.000"}}) {
        EXPECT_EQ(RecordingPlayerScreen::FormatTime(item.Milliseconds), item.Text) << item.Milliseconds;
    }
}

}  // namespace
}  // namespace wembric::testing
