// The update check opened from the options and the update screen, against the updater and a
// loopback update service in a temporary game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScreensTestSupport.h"
#include "entities/dialogs/MessageBox.h"
#include "entities/dialogs/PopupDialog.h"
#include "framework/forms/ButtonControl.h"
#include "framework/sound/Sound.h"
#include "framework/speech/RecordingScreenReader.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shared/updater/Updater.h"
#include "shell/forms/OptionsForm.h"
#include "shell/screens/CheckUpdatesScreen.h"
#include "shell/screens/ShellDialogs.h"
#include "shell/screens/UpdateProcessScreen.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;
using Phase = UpdateProcessScreen::ProcessState;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
    // Binary mode compares the downloaded bytes exactly as they are on disk.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// [SECTION] The check from the options

class CheckUpdatesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Start();
        wembric::Sound& music = *Globals::Music();
        music.Load("Menu/Music.ogg");
        // The music plays at its stored volume, so the tests can see the check silence it and then
        // restore it.
        music.SetVolume(DataStorage::Options->MusicVolume);
        music.Play(true, false);
        Form = std::make_shared<OptionsForm>(true);
        Screens().Push(Form);
    }
    // The options form's button opens the check; frames run until the check is over.
    std::shared_ptr<CheckUpdatesScreen> OpenCheck() {
        TakeTexts();
        // Clicking the button opens the check at once; the first expectations hold before any
        // frame runs.
        Form->CheckForUpdates->Click();
        auto check = Top<CheckUpdatesScreen>();
        EXPECT_NE(check, nullptr);
        EXPECT_EQ(Globals::Music()->Volume, 0);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("CheckUpdatesScreenChecking")});
        // The test waits up to 10 s for the check, then runs two frames before the caller looks
        // for the outcome.
        EXPECT_TRUE(check->CheckTask.WaitFor(10s));
        Frame();
        Frame();
        return check;
    }
    // The form is on top again with the music at its volume.
    bool BackAtTheForm() {
        return Top<OptionsForm>() == Form && Globals::Music()->Volume == DataStorage::Options->MusicVolume;
    }

    std::shared_ptr<OptionsForm> Form;
};

TEST_F(CheckUpdatesTest, TheNoticeTellsTheOutcomeAndReturnsToTheOptions) {
    struct Case {
        int Status;
        std::string Version;
        const char* Notice;
    };
    // Each case is the status and version the service answers with, and the notice key expected.
    // The same version 1.2.0 and the older 1.1.9 both give no update. The failing status gives the
    // error notice even with the newer 1.3.0.
    const Case cases[] = {{200, "1.2.0", "CheckUpdatesScreenNoUpdates"},
                          {200, "1.1.9", "CheckUpdatesScreenNoUpdates"},
                          {503, "1.3.0", "UpdateCheckingError"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Notice + (" " + test.Version));
        Service.SnapshotStatus = test.Status;
        Service.SnapshotVersion = test.Version;
        auto check = OpenCheck();
        ASSERT_NE(Top<wembric::PopupDialog>(), nullptr);
        EXPECT_EQ(SpokenCount(TakeTexts(), test.Notice), 1);
        // The music stays silent while the notice is open and comes back only after Return.
        EXPECT_EQ(Globals::Music()->Volume, 0);
        TakePlayed();
        Tap(WbKeys::RETURN);
        EXPECT_EQ(TakePlayed().front(), "Menu/Enter.ogg");
        EXPECT_TRUE(BackAtTheForm());
        EXPECT_FALSE(OnStack<CheckUpdatesScreen>());
    }
}

TEST_F(CheckUpdatesTest, NoToTheOfferedUpdateRestoresTheMusicAndReturnsToTheOptions) {
    // 1.3.0 is newer than the current version, so an update is offered, and Escape answers no.
    Service.SnapshotVersion = "1.3.0";
    OpenCheck();
    ASSERT_NE(Top<wembric::MessageBox>(), nullptr);
    Tap(WbKeys::ESCAPE);
    EXPECT_TRUE(BackAtTheForm());
    EXPECT_FALSE(OnStack<CheckUpdatesScreen>());
}

TEST_F(CheckUpdatesTest, YesOpensTheUpdateScreenWithoutTheEnterSound) {
    Service.SnapshotVersion = "1.3.0";
    auto check = OpenCheck();
    Tap(WbKeys::TAB);
    TakePlayed();
    Tap(WbKeys::RETURN);
    auto update = Top<UpdateProcessScreen>();
    ASSERT_NE(update, nullptr);
    // The update screen is given the check's updater, not a new one.
    EXPECT_EQ(update->Updater, check->Updater);
    for (const std::string& sound : TakePlayed()) EXPECT_NE(sound, "Menu/Enter.ogg");
}

// [SECTION] The update

class UpdateProcessTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Every test here is offered version 1.3.0, so the checked updater in Open always finds an
        // update.
        Service.SnapshotVersion = "1.3.0";
        Service.CloseDelay = 1500ms;
        Start();
    }
    void TearDown() override {
        // No update may still write into the folder once the test leaves it.
        if (Screen && Screen->UpdateTask.IsValid()) Screen->UpdateTask.Wait();
        ScreensTest::TearDown();
    }
    // An update screen over a checked updater, pushed as the logo does.
    void Open() {
        // The check runs synchronously here, and the assertion stops the test if no update is
        // found.
        auto updater = ShellDialogs::NewUpdater();
        ASSERT_TRUE(updater->CheckForUpdates().Result().UpdateAvailable);
        Screen = std::make_shared<UpdateProcessScreen>(
            updater, [this] { ++Closed; }, UpdateProcessScreen::StartTextTimer);
        Screens().Push(Screen);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("UpdateProcessScreenTitleWithHint")});
        EXPECT_EQ(Screen->Text(), EnglishText("UpdateProcessScreenStarting"));
    }
    bool FramesUntilPercent(int percent) {
        return FramesUntil([&] { return Screen->Percent() == percent; });
    }
    // This builds the progress text the screen should show. For example, Downloading(42, 42, 100)
    // replaces %1 with 42 and %2 and %3 with the size texts for 42 and 100 bytes.
    static std::string Downloading(int percent, int64_t done, int64_t total) {
        std::string text = EnglishText("UpdateProcessScreenDownloading");
        text.replace(text.find("%1"), 2, std::to_string(percent));
        text.replace(text.find("%2"), 2, GameUtils::GetFileSizeText(done));
        text.replace(text.find("%3"), 2, GameUtils::GetFileSizeText(total));
        return text;
    }

    std::shared_ptr<UpdateProcessScreen> Screen;
    int Closed = 0;
};

TEST_F(UpdateProcessTest, TheShareIsSpokenAtMostEveryThreeSecondsAndOnlyWhenItChanged) {
    // The three files add up to 100 bytes, so each byte is one percent. With b and c held back,
    // the download stops at 42.
    Service.Serve("data/a.bin", std::string(42, 'a'));
    Service.Serve("data/b.bin", std::string(8, 'b'));
    Service.Serve("data/c.bin", std::string(50, 'c'));
    Service.Hold("data/b.bin");
    Service.Hold("data/c.bin");
    Open();
    ASSERT_TRUE(FramesUntilPercent(42));
    EXPECT_EQ(Screen->State(), Phase::Downloading);
    EXPECT_EQ(Screen->Text(), Downloading(42, 42, 100));
    TakeTexts();
    // 3001 ms is just over three seconds, so the share is spoken once as "42%".
    Frame(3001);
    EXPECT_EQ(Speech->Recording().Spoken(), (std::vector<wembric::SpokenText>{{"42%", false}}));
    TakeTexts();
    Frame(3001);
    EXPECT_TRUE(TakeTexts().empty()) << "42 stays 42";
    // LEFT speaks the full progress text again on demand, even though the share has not changed.
    Tap(WbKeys::LEFT);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{Downloading(42, 42, 100)});

    // Releasing b adds 8 bytes, taking the share to 50.
    Service.Release("data/b.bin");
    ASSERT_TRUE(FramesUntilPercent(50));
    EXPECT_EQ(Screen->Text(), Downloading(50, 50, 100));
    Frame(3001);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"50%"});
    Service.Release("data/c.bin");

    // The updating thread speaks the news just after it marks the update finished.
    ASSERT_TRUE(FramesUntil([&] {
        return Screen->State() == Phase::Finished && SpokenCount(Speech->Texts(), "UpdateProcessScreenFinished") > 0;
    }));
    EXPECT_EQ(SpokenCount(TakeTexts(), "UpdateProcessScreenFinished"), 1);
    EXPECT_EQ(Screen->Text(), EnglishText("UpdateProcessScreenFinished"));
    Screen->UpdateTask.Wait();
    EXPECT_TRUE(Screen->UpdateTask.IsCompletedSuccessfully());
    // The last held file arrives complete once the update has finished.
    EXPECT_EQ(ReadFile("data/c.bin"), std::string(50, 'c'));
}

TEST_F(UpdateProcessTest, ACompletedUpdateRestartsTheProgram) {
    // The program written here leaves a marker when started, which Restarted checks afterwards.
    WriteRestartMarkerProgram();
    Service.Serve("data/new.bin", "new content");
    Open();
    ASSERT_TRUE(FramesUntil([&] { return Screen->State() == Phase::Finished; }));
    Screen->UpdateTask.Wait();
    EXPECT_EQ(ReadFile("data/new.bin"), "new content");
    // The death test runs the frame in a child process and expects it to exit with code 0, which
    // is when the restart happens.
    EXPECT_EXIT(Frame(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(Restarted());
}

// An installed update whose restart fails (here the program file is gone): the failure is told
// once and logged, not tried again every frame, and Return closes the screen as after a failed
// update.
TEST_F(UpdateProcessTest, AFailedRestartAfterTheUpdateIsToldOnceAndReturnCloses) {
    Service.Serve("data/new.bin", "new content");
    Open();
    ASSERT_TRUE(FramesUntil([&] { return Screen->State() == Phase::Finished; }));
    Screen->UpdateTask.Wait();
    // The frames run on until the finished news has been spoken, so the restart attempt comes
    // after it.
    ASSERT_TRUE(FramesUntil([&] { return SpokenCount(Speech->Texts(), "UpdateProcessScreenFinished") > 0; }));
    TakeTexts();
    Frame();
    Frame();
    Frame();
    // Three frames pass but the failure is spoken once, which shows it is not retried every frame.
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("RestartFailed")});
    EXPECT_EQ(Screen->State(), Phase::Failed);
    EXPECT_EQ(ErrorLogs().size(), 1u);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(ReadFile("data/new.bin"), "new content");
}

TEST_F(UpdateProcessTest, AnUpdateThatDownloadsNothingFinishesByItsSuccess) {
    // A local file exists that the update service lists as removed, so the update has nothing to
    // download, only this file to delete.
    std::ofstream("data/old.bin") << "old";
    Service.Remove("data/old.bin");
    Service.CloseDelay = 0ms;
    Open();
    ASSERT_TRUE(FramesUntil([&] { return Screen->State() == Phase::Finished; }));
    EXPECT_TRUE(Screen->UpdateTask.IsCompletedSuccessfully());
    EXPECT_EQ(SpokenCount(TakeTexts(), "UpdateProcessScreenFinished"), 1);
    EXPECT_FALSE(fs::exists("data/old.bin"));
}

TEST_F(UpdateProcessTest, EscapeCancelsTheDownloadAndTheScreenClosesWithTmpGone) {
    Service.Serve("data/a.bin", std::string(42, 'a'));
    Service.Serve("data/b.bin", std::string(58, 'b'));
    Service.Hold("data/b.bin");
    Open();
    // 42 of the 100 bytes are in, and b is held, so the download is mid-way when Escape comes.
    ASSERT_TRUE(FramesUntilPercent(42));
    TakeTexts();
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("UpdateProcessScreenCanceled")});
    EXPECT_EQ(Screen->State(), Phase::Cancelled);
    EXPECT_TRUE(Screen->Cancelled());
    // The screen stays open after Escape; it closes only when the update task stops.
    EXPECT_TRUE(OnStack<UpdateProcessScreen>());
    // Releasing b sends the next chunk, which is where the cancellation takes effect.
    Service.Release("data/b.bin");

    ASSERT_TRUE(FramesUntil([&] { return Closed == 1; }));
    EXPECT_TRUE(Screen->UpdateTask.IsFaulted()) << "the next chunk stopped the update";
    // The screen closed on the task's end, before the wait timer ran out.
    EXPECT_LT(Screen->CancelTimer, UpdateProcessScreen::CancelWaitMs);
    EXPECT_FALSE(OnStack<UpdateProcessScreen>());
    // Both the temporary folder and the part already downloaded are removed.
    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_FALSE(fs::exists("data/a.bin"));
    EXPECT_TRUE(ErrorLogs().empty()) << "a cancellation is no failure";
    EXPECT_TRUE(TakeTexts().empty());
}

TEST_F(UpdateProcessTest, AFailedUpdateIsLoggedAndToldUntilReturn) {
    // With the arguments given here, the download of this file fails, which drives the screen to
    // Failed.
    Service.Serve("data/a.bin", "content", 0ms, true);
    Open();
    ASSERT_TRUE(FramesUntil([&] { return Screen->State() == Phase::Failed; }));
    EXPECT_EQ(SpokenCount(TakeTexts(), "UpdateProcessScreenFinishedWithError"), 1);
    ASSERT_EQ(ErrorLogs().size(), 1u);
    EXPECT_NE(ReadFile(ErrorLogs()[0]).find("Operating system: "), std::string::npos);
    // DOWN speaks the error again.
    Tap(WbKeys::DOWN);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("UpdateProcessScreenFinishedWithError")});
    // Escape does not change a failed update's state; only Return closes it.
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Screen->State(), Phase::Failed);
    TakePlayed();
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{"Menu/Enter.ogg"});
    EXPECT_EQ(Closed, 1);
    EXPECT_FALSE(OnStack<UpdateProcessScreen>());
    EXPECT_FALSE(fs::exists("data/a.bin"));
}

TEST_F(UpdateProcessTest, TheShareStaysWithinZeroToAHundred) {
    // Each case is total, done and the expected share. 2 of 3 gives 66, rounded down from 66.7. A
    // total of 0 gives 0. 150 of 100 is capped at 100. Only done equal to total, as 7 of 7, counts
    // as finished, so 150 of 100 stays Downloading at 100.
    const std::tuple<int64_t, int64_t, int> cases[] = {
        {100, 42, 42}, {3, 2, 66}, {0, 10, 0}, {100, 150, 100}, {7, 7, 100}};
    for (const auto& [total, done, percent] : cases) {
        // The screen is built on its own, with no updater and no callback, so downloadCallback can
        // be fed by hand.
        UpdateProcessScreen screen(nullptr, nullptr, 0);
        tarnovia::DownloadState state(total);
        state.AddDownloadedBytes(done);
        screen.downloadCallback(state);
        EXPECT_EQ(screen.Percent(), percent) << done << " of " << total;
        EXPECT_EQ(screen.State(), done == total ? Phase::Finished : Phase::Downloading);
    }
}

TEST_F(UpdateProcessTest, TheProgressTextIsRebuiltOnceAQuarterSecondHasPassed) {
    UpdateProcessScreen screen(nullptr, nullptr, UpdateProcessScreen::StartTextTimer);
    tarnovia::DownloadState state(100);
    // Bytes of a chunk, the text after it, then the frame time until the next chunk.
    const std::tuple<int64_t, std::string, float> steps[] = {
        {42, Downloading(42, 42, 100), 249}, {8, Downloading(42, 42, 100), 1}, {1, Downloading(51, 51, 100), 0}};
    for (const auto& [bytes, text, frameTime] : steps) {
        state.AddDownloadedBytes(bytes);
        screen.downloadCallback(state);
        EXPECT_EQ(screen.Text(), text) << bytes;
        screen.Update(frameTime);
    }
    EXPECT_EQ(screen.State(), Phase::Downloading);
    EXPECT_TRUE(ErrorLogs().empty());
}

}  // namespace
}  // namespace vantorel::testing
