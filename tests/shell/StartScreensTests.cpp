// The welcome menu, the logo with its update check at start, and the exit screen, driven by keys
// with recorded speech and an offline audio engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ScreensTestSupport.h"
#include "entities/dialogs/MessageBox.h"
#include "entities/dialogs/PopupDialog.h"
#include "framework/core/Culture.h"
#include "framework/platform/Process.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/screens/ExitScreenClass.h"
#include "shell/screens/LogoScreen.h"
#include "shell/screens/UpdateProcessScreen.h"
#include "shell/screens/WelcomeMenu.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;

// A missing file leaves the stream failed, so this returns an empty string instead of throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// [SECTION] Welcome menu

class WelcomeMenuTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The flag is stored before any Start, so the game opens on the welcome menu.
        StoreOptions([](OptionsStorage& options) { options.FirstLaunch = true; });
        // The PATH is saved because the tests replace it. An unset PATH is saved as empty and
        // restored as empty.
        previousPath_ = wembric::platform::GetEnvironmentVariable("PATH").value_or("");
    }
    void TearDown() override {
        // PATH is restored before the base TearDown stops the game and removes the folder.
        wembric::platform::SetEnvironmentVariable("PATH", previousPath_);
        ScreensTest::TearDown();
    }
    // An opener on PATH that writes its arguments into "opened".
    void InstallOpener() {
        fs::create_directories(Folder / "bin");
        fs::path opener = Folder / "bin/xdg-open";
        // The script prints each argument followed by '|' into a temporary file, then renames it
        // to "opened". A test polling for "opened" therefore never reads a half-written file. With
        // one argument the file holds "<path>|".
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << (Folder / "opened.tmp").string()
                              << "\"\nmv \"" << (Folder / "opened.tmp").string() << "\" \""
                              << (Folder / "opened").string() << "\"\n";
        // owner_all includes the owner's execute bit, which the shell script needs to run.
        fs::permissions(opener, fs::perms::owner_all);
        // The bin folder is put ahead of the saved PATH, so this opener is found before any other
        // one.
        UsePath((Folder / "bin").string() + ":" + previousPath_);
    }
    void UsePath(const std::string& path) { wembric::platform::SetEnvironmentVariable("PATH", path); }
    // Moves down from the first item to the given one.
    void GoTo(int index) {
        // This presses DOWN index times from the first item; GoTo(3) presses three times and lands
        // on the fourth item, index 3.
        for (int i = 0; i < index; ++i) Tap(WbKeys::DOWN);
    }

    std::string previousPath_;
};

TEST_F(WelcomeMenuTest, TheFirstLaunchShowsTheWelcomeLinesWithoutTitle) {
    Start();
    auto menu = Top<WelcomeMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Options, Globals::StoreInfoMenuOptions());
    EXPECT_EQ(menu->Title(), "");
    EXPECT_EQ(menu->EscapeItem, nullptr);
    ASSERT_EQ(menu->Items.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        std::string key = "WelcomeMenu" + std::to_string(i + 1);
        std::string text = EnglishText(key);
        // Only the third line, index 2, carries %1. The test replaces it with the guide path for
        // the "en" culture.
        if (i == 2) text.replace(text.find("%1"), 2, "docs/en/readme.html");
        EXPECT_EQ(menu->Items[static_cast<std::size_t>(i)]->Text, text) << key;
        // Only the fourth and sixth items, indexes 3 and 5, are expected to be enabled; every
        // other line is plain text.
        EXPECT_EQ(menu->Items[static_cast<std::size_t>(i)]->Enabled, i == 3 || i == 5) << key;
    }
    EXPECT_EQ(menu->DocPath, fs::current_path() / "docs/en/readme.html");
    // The empty first text is the menu's empty title, spoken before the first line.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"", EnglishText("WelcomeMenu1")}));

    Tap(WbKeys::RETURN);
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top<WelcomeMenu>(), menu) << "lines cannot be activated and there is no escape item";
    EXPECT_TRUE(TakePlayed().empty());
}

TEST_F(WelcomeMenuTest, TheGuideOpensWithTheDesktopOpenerWithoutAShell) {
    InstallOpener();
    Start();
    auto menu = Top<WelcomeMenu>();
    GoTo(3);
    TakePlayed();
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{"Menu/Enter.ogg"});
    // The opener runs on its own, so the test polls up to 500 times, 10 ms apart, about 5 s in
    // all, until the file appears.
    for (int i = 0; i < 500 && !fs::exists(Folder / "opened"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A single "<path>|" shows the opener got the whole path as one argument.
    EXPECT_EQ(ReadFile(Folder / "opened"), menu->DocPath.string() + "|");
    EXPECT_EQ(Top<WelcomeMenu>(), menu);
    EXPECT_TRUE(ErrorLogs().empty());
}

TEST_F(WelcomeMenuTest, AMissingOpenerIsLoggedAndTheGameGoesOn) {
    // PATH points at a folder that does not exist, so no opener can be found.
    UsePath((Folder / "nothing").string());
    Start();
    auto menu = Top<WelcomeMenu>();
    GoTo(3);
    TakePlayed();
    Tap(WbKeys::RETURN);
    // After Enter, the failure adds the error sound and one error log that names the opener, and
    // the menu stays on top.
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"Menu/Enter.ogg", "Menu/Error.ogg"}));
    ASSERT_EQ(ErrorLogs().size(), 1u);
    EXPECT_NE(ReadFile(ErrorLogs()[0]).find("xdg-open"), std::string::npos);
    EXPECT_EQ(Top<WelcomeMenu>(), menu);
}

TEST_F(WelcomeMenuTest, ContinuingEndsTheFirstLaunchAndShowsTheLogo) {
    Start();
    GoTo(5);
    Tap(WbKeys::RETURN);
    EXPECT_NE(Top<LogoScreen>(), nullptr);
    EXPECT_FALSE(OnStack<WelcomeMenu>());
    EXPECT_FALSE(DataStorage::Options->FirstLaunch);
    // The options are dropped and loaded again from disk, which shows the cleared flag was saved
    // and not only changed in memory.
    DataStorage::ResetForTests();
    DataStorage::LoadOptions();
    EXPECT_FALSE(DataStorage::Options->FirstLaunch);
}

TEST(WelcomeMenuLanguage, TheGuidesFolderIsATwoLetterLanguageCode) {
    // Each pair is a UI culture and the folder the test expects for it. The first subtag is
    // lower-cased, so "CS" gives "cs" and "sr-Latn-RS" gives "sr". Anything that is not two
    // letters falls back to "en": "fil" has three, "" and "e" are too short, and "../x" and "e1"
    // are not letters.
    const std::pair<std::string, std::string> cases[] = {
        {"en", "en"}, {"ru-RU", "ru"}, {"CS", "cs"},   {"sr-Latn-RS", "sr"}, {"fil", "en"},
        {"", "en"},   {"e", "en"},     {"../x", "en"}, {"e1", "en"},
    };
    for (const auto& [culture, code] : cases) {
        wembric::Culture::SetCurrentUICulture(culture);
        EXPECT_EQ(WelcomeMenu::LanguageCode(), code) << culture;
        EXPECT_EQ(WelcomeMenu::RelativeDocPath(), "docs/" + code + "/readme.html");
    }
    // The culture is set back to "en" so later tests in the same process see the English UI
    // culture again.
    wembric::Culture::SetCurrentUICulture("en");
}

// [SECTION] Logo

class LogoScreenTest : public ScreensTest {
protected:
    // Starts at the logo with the check at start as given.
    std::shared_ptr<LogoScreen> StartAtLogo(bool check, bool reportFailure = true) {
        // The options are stored before Start, because the logo reads them when the game starts.
        StoreOptions([&](OptionsStorage& options) {
            options.CheckForUpdatesOnStartup = check;
            options.ShowUpdateCheckErrorOnStartup = reportFailure;
        });
        Start();
        auto logo = Top<LogoScreen>();
        EXPECT_NE(logo, nullptr);
        // The texts and sounds from start-up are dropped, so each test looks only at what follows
        // the logo.
        TakeTexts();
        TakePlayed();
        return logo;
    }
    // The logo gave way to the main menu: the game data is loaded and the menu music plays.
    bool MainMenuOpened() {
        bool playing = false;
        wembric::Sound& music = *Globals::Music();
        // IsPlaying reports through its out parameter, so playing stays false unless the channel
        // reports that it plays.
        music.System().IsPlaying(music.Channel, playing);
        // All five must hold. A logo that ends without loading the game data or starting the
        // looping music at the stored volume does not count as the main menu.
        return !OnStack<LogoScreen>() && DataStorage::GameData != nullptr && playing && music.IsLooping() &&
               music.Volume == DataStorage::Options->MusicVolume;
    }
};

TEST_F(LogoScreenTest, WithoutTheCheckTheLogoPlaysToItsEndAndTheMainMenuFollows) {
    auto logo = StartAtLogo(false);
    EXPECT_EQ(logo->Updater, nullptr);
    EXPECT_FALSE(logo->CheckTask.IsValid());
    EXPECT_TRUE(logo->LogoPlaying());
    EXPECT_EQ(logo->LogoSound->Volume, 50);
    EXPECT_FALSE(logo->LogoSound->IsLooping());
    // Ten frames of 10 ms each, 100 ms in all, are not enough for the logo sound to end.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Top<LogoScreen>(), logo) << "the logo is still playing";
    EXPECT_EQ(DataStorage::GameData, nullptr);
    PlayAudioToTheEnd();
    Frame();
    EXPECT_TRUE(MainMenuOpened());
    // With the check off, the update service gets no request at all.
    EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(LogoScreenTest, ReturnFadesTheLogoFromFiftyToSilenceInTwentyFiveFrames) {
    auto logo = StartAtLogo(false);
    // The key stays down from here; only the second frame shows the fade starting.
    Windows->PushKey(static_cast<int>(WbKeys::RETURN), true);
    Frame();
    EXPECT_FALSE(logo->Fading);
    Frame();
    ASSERT_TRUE(logo->Fading);
    // A step of 2 from volume 50 reaches silence in 50 / 2 = 25 frames.
    EXPECT_FLOAT_EQ(logo->FadeStep, 2);
    EXPECT_EQ(logo->LogoSound->Volume, 50);
    Windows->PushKey(static_cast<int>(WbKeys::RETURN), false);
    for (int frame = 1; frame < 25; ++frame) {
        Frame();
        // Worked numbers: the first frame after the release gives 48, the 24th gives 2, and the
        // logo stays on top throughout.
        EXPECT_FLOAT_EQ(logo->LogoSound->Volume, 50.0f - 2.0f * static_cast<float>(frame));
        ASSERT_EQ(Top<LogoScreen>(), logo) << "frame " << frame;
    }
    // The 25th frame brings the volume to 0, which ends the logo and opens the main menu.
    Frame();
    EXPECT_EQ(logo->LogoSound->Volume, 0);
    EXPECT_FALSE(logo->LogoPlaying());
    EXPECT_TRUE(MainMenuOpened());
}

TEST_F(LogoScreenTest, AFailedCheckIsToldOnlyWhenTheOptionsAskForIt) {
    // With this status from the service the check fails, as the IsFaulted assertion below shows.
    // The same status is used in both passes.
    Service.SnapshotStatus = 500;
    // The first pass does not report the failure, the second does. Each pass starts its own game
    // and stops it at the end.
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        auto logo = StartAtLogo(true, report);
        ASSERT_NE(logo->Updater, nullptr);
        EXPECT_EQ(logo->Updater->GameName(), "Vantorel-linux");
        EXPECT_EQ(logo->Updater->CurrentVersion(), wembric::Version(1, 2, 0));
        // The test waits up to 10 s, so the failed check is already known before any frame runs.
        logo->CheckTask.WaitFor(std::chrono::seconds(10));
        ASSERT_TRUE(logo->CheckTask.IsFaulted());
        Frame();
        // A failed check does not cut the logo short; the outcome is handled only once the logo
        // sound ends.
        EXPECT_EQ(Top<LogoScreen>(), logo) << "the check waits for the logo";
        PlayAudioToTheEnd();
        Frame();
        if (report) {
            ASSERT_NE(Top<wembric::PopupDialog>(), nullptr);
            Frame();
            EXPECT_EQ(TakeTexts(), std::vector<std::string>{EnglishText("UpdateCheckingError")});
            Tap(WbKeys::RETURN);
            EXPECT_EQ(TakePlayed(), std::vector<std::string>{"Menu/Enter.ogg"});
        }
        EXPECT_TRUE(MainMenuOpened());
        StopGame();
    }
}

TEST_F(LogoScreenTest, TheNoticeOfLostShortcutsComesOnceBeforeTheMainMenu) {
    auto logo = StartAtLogo(false);
    // The flag is set after start, so the notice is shown when the logo ends, not at start-up.
    DataStorage::KeyConfigMergeDeleted = true;
    PlayAudioToTheEnd();
    Frame();
    auto notice = Top<wembric::MessageBox>();
    ASSERT_NE(notice, nullptr);
    // Showing the notice clears the flag, which is why it comes only once.
    EXPECT_FALSE(DataStorage::KeyConfigMergeDeleted);
    EXPECT_TRUE(OnStack<LogoScreen>());
    auto texts = TakeTexts();
    EXPECT_EQ(SpokenCount(texts, "KeyConfigurationMergeDeletionDialogText"), 1);
    Tap(WbKeys::RETURN);
    EXPECT_TRUE(OnStack<LogoScreen>()) << "Return on the text label does nothing";
    Tap(WbKeys::ESCAPE);
    EXPECT_TRUE(MainMenuOpened());
    EXPECT_FALSE(OnStack<wembric::MessageBox>());
}

TEST_F(LogoScreenTest, TheOfferedUpdateIsAskedForAndNoGoesOnToTheMainMenu) {
    // 1.4.2 is newer than the current 1.2.0, so the check offers an update.
    Service.SnapshotVersion = "1.4.2";
    auto logo = StartAtLogo(true);
    ASSERT_TRUE(logo->CheckTask.WaitFor(std::chrono::seconds(10)));
    PlayAudioToTheEnd();
    Frame();
    auto question = Top<wembric::MessageBox>();
    ASSERT_NE(question, nullptr);
    std::string text = EnglishText("UpdateAvailableQuestionText");
    // The %1 in the question is replaced by the offered version, as the screen does.
    text.replace(text.find("%1"), 2, "1.4.2");
    EXPECT_EQ(Holding(TakeTexts(), text), 1);
    // Escape answers no.
    Tap(WbKeys::ESCAPE);
    EXPECT_TRUE(MainMenuOpened());
    EXPECT_FALSE(OnStack<UpdateProcessScreen>());
}

TEST_F(LogoScreenTest, YesToTheUpdateOpensTheUpdateScreenWithTheLogosUpdater) {
    Service.SnapshotVersion = "1.4.2";
    auto logo = StartAtLogo(true);
    ASSERT_TRUE(logo->CheckTask.WaitFor(std::chrono::seconds(10)));
    PlayAudioToTheEnd();
    Frame();
    ASSERT_NE(Top<wembric::MessageBox>(), nullptr);
    // Tab moves to the other button, and Return then takes the answer this test treats as yes.
    Tap(WbKeys::TAB);
    TakePlayed();
    Tap(WbKeys::RETURN);
    auto update = Top<UpdateProcessScreen>();
    ASSERT_NE(update, nullptr);
    // The update screen is given the same updater object as the logo, so it works on the check the
    // logo already ran.
    EXPECT_EQ(update->Updater, logo->Updater);
    EXPECT_FLOAT_EQ(update->TextTimer(), 300);
    EXPECT_EQ(TakePlayed().front(), "Menu/Enter.ogg");
    EXPECT_EQ(SpokenCount(TakeTexts(), "UpdateProcessScreenTitleWithHint"), 1);
    // The logo stays on the stack below the update screen.
    EXPECT_TRUE(OnStack<LogoScreen>());
}

// [SECTION] Exit

class ExitScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Start();
        DataStorage::LoadGameData();
        // 321 is marked in memory only; SavedCoins shows whether it reached the disk.
        DataStorage::GameData->Coins = 321;
        wembric::Sound& music = *Globals::Music();
        music.Load("Menu/Music.ogg");
        music.SetVolume(20);
        music.Play(true, false);
    }
    int32_t SavedCoins() {
        // The in-memory data is dropped and loaded again, so the value returned is what was saved,
        // not what is held.
        DataStorage::GameData.reset();
        DataStorage::LoadGameData();
        return DataStorage::GameData->Coins;
    }
};

TEST_F(ExitScreenTest, TheMusicFadesInElevenFramesThenTheGameSavesAndEnds) {
    Screens().Push(std::make_shared<ExitScreenClass>());
    for (int frame = 1; frame <= 10; ++frame) {
        Frame(50);
        // Worked numbers: each 50 ms frame lowers the volume by 1.9, so 20 becomes 18.1 after one
        // frame and 1.0 after ten.
        EXPECT_NEAR(Globals::Music()->Volume, 20 - 1.9 * frame, 1e-4);
    }
    EXPECT_FALSE(TheGame->ExitRequested);
    // The eleventh frame would pass below zero, so the volume ends at 0 and the exit comes after
    // 11 × 50 = 550 ms.
    Frame(50);
    EXPECT_EQ(Globals::Music()->Volume, 0);
    EXPECT_TRUE(TheGame->ExitRequested) << "550 ms have passed";
    EXPECT_EQ(SavedCoins(), 321);
}

TEST_F(ExitScreenTest, WithSilentMusicTheGameEndsOnceMoreThan350MillisecondsPassed) {
    Globals::Music()->SetVolume(0);
    Screens().Push(std::make_shared<ExitScreenClass>());
    // At exactly 350 ms the game has not ended, and no game data file exists yet.
    Frame(350);
    EXPECT_FALSE(TheGame->ExitRequested);
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
    // One more millisecond passes 350, so the game saves and ends.
    Frame(1);
    EXPECT_TRUE(TheGame->ExitRequested);
    EXPECT_EQ(SavedCoins(), 321);
}

}  // namespace
}  // namespace vantorel::testing
