/*
 * Drives the game's start-up and its per-frame work through the ShellTest harness. StartGame runs
 * a start, Tap and Frame feed keys and simulated milliseconds, and TakeTexts, TakePlayed and
 * Windows->Calls read back what was spoken, played and asked of the window. The fixture's helpers
 * set up the stored options before a start and inspect the result after it. State lives in static
 * DataStorage, Globals and Game1 members, so each test sets the options before StartGame, and
 * tests that start more than once call StopGame between the starts.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "ScreensTestSupport.h"
#include "ShellTestSupport.h"
#include "VantorelSettings.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/themes/ThemePool.h"
#include "framework/core/Exceptions.h"
#include "framework/core/GameInstance.h"
#include "framework/core/Utils.h"
#include "framework/forms/AudioForm.h"
#include "framework/menus/MenuScreen.h"
#include "framework/sound/SoundManager.h"
#include "shell/MainClass.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/storage/DataStorage.h"
#include "shell/menus/LanguageSelectMenuClass.h"
#include "shell/screens/LogoScreen.h"
#include "shell/screens/WelcomeMenu.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::Version;
using wembric::WbKeys;

// Adds to ShellTest helpers that prepare stored options and that read the language menu, the
// English fallback and the window's delay calls.
class Game1Test : public ShellTest {
protected:
    // Reads the whole file in binary mode, so the options file can be compared byte for byte
    // before and after a start.
    static std::string ReadFileBytes(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // Stores the options with a chosen language and the first launch over, as an earlier run
    // would have; the logo comes first then, without the update check.
    void StoreLanguage(const std::string& name) {
        // A fresh options object, so no value from an earlier case in the same test carries over.
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::Options->LanguagePackName = name;
        DataStorage::Options->FirstLaunch = false;
        DataStorage::Options->CheckForUpdatesOnStartup = false;
        // The save comes before ResetForTests, so what the next start finds is what reached the
        // file.
        DataStorage::SaveOptions();
        DataStorage::ResetForTests();
    }
    // Returns whether EnglishOnlyKey resolves, judged by whether GetString throws
    // LanguagePackKeyNotFoundException. The tests read true as the English fallback being loaded
    // beside the chosen pack.
    bool EnglishFallbackLoaded() {
        try {
            wembric::LanguagePack::GetString(EnglishOnlyKey);
            return true;
        } catch (const wembric::LanguagePackKeyNotFoundException&) {
            return false;
        }
    }
    // Null when the top screen is not the language menu, so callers can ASSERT_NE on the result.
    std::shared_ptr<LanguageSelectMenuClass> LanguageMenu() {
        return std::dynamic_pointer_cast<LanguageSelectMenuClass>(TheGame->Screens.Top());
    }
    // The window double logs each call as a string, and a pause shows as "Delay <ns>". For
    // example, 800'000'000 ns is the 0.8 s pause before the language menu.
    bool Delayed(uint64_t ns) {
        auto& calls = Windows->Calls;
        return std::find(calls.begin(), calls.end(), "Delay " + std::to_string(ns)) != calls.end();
    }
};

TEST_F(Game1Test, FirstStartSetsUpTheGameAndShowsTheLanguageMenuAfterItsPause) {
    StartGame();
    EXPECT_EQ(TheGame->Title, "Vantorel debug");
    EXPECT_EQ(Windows->Title, "Vantorel debug");
    EXPECT_EQ(TheGame->FramesPerSecond, 120u);
    ASSERT_NE(Game1::InstanceLock, nullptr);
    EXPECT_EQ(Game1::InstanceLock->Name, settings::InstanceName);
    EXPECT_TRUE(fs::exists(DataStorage::KeyConfigPath));
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
    EXPECT_EQ(Globals::FormTheme, wembric::ThemePool::GetTheme("default"));
    EXPECT_EQ(wembric::MenuScreen::DefaultSoundManager(), Globals::MenuSounds());
    EXPECT_EQ(wembric::AudioForm::DefaultSoundManager, Globals::MenuSounds());
    EXPECT_EQ(Globals::MenuSounds()->Volume(), 50);
    EXPECT_EQ(Globals::InterfaceSounds()->Volume(), 50);
    // Only a start that ends on the language menu has this pause. Later starts, checked in the
    // next tests, must not have it.
    EXPECT_TRUE(Delayed(800'000'000));

    auto menu = LanguageMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->FirstRun);
    auto names = wembric::LanguagePack::GetPackNames("data/languages/");
    // The menu lists every pack GetPackNames finds, in the same order, one item per pack.
    ASSERT_EQ(menu->Items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(menu->Items[i]->Text, names[i]);
    // With no escape item, Escape cannot leave the first-run menu, as the next test checks.
    EXPECT_EQ(menu->EscapeItem, nullptr);
    // Speech is the menu title followed by the focused first item.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Select language.", names[0]}));
}

TEST_F(Game1Test, ChoosingTheFirstLanguageLoadsItSavesTheOptionsAndContinuesTheStart) {
    std::map<std::string, std::string> welcome;
    // Gives the English pack six keys, WelcomeMenu1 to WelcomeMenu6, mapped to "Welcome 1" to
    // "Welcome 6", for the welcome menu this first launch leads to.
    for (int i = 1; i <= 6; ++i) welcome["WelcomeMenu" + std::to_string(i)] = "Welcome " + std::to_string(i);
    AddTexts("english", welcome);
    // Written so that the second sound expected after Return exists as a file.
    WriteSound("Menu/StoreInfoOpen.ogg");
    StartGame();
    RecordMenuSounds();
    auto names = wembric::LanguagePack::GetPackNames("data/languages/");
    TakeTexts();
    // Down then Up speaks only the item reached each time: the second pack name, then the first.
    Tap(WbKeys::DOWN);
    Tap(WbKeys::UP);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{names[1], names[0]}));
    // Escape on the first-run menu neither speaks nor closes it.
    Tap(WbKeys::ESCAPE);
    EXPECT_TRUE(TakeTexts().empty());
    ASSERT_NE(LanguageMenu(), nullptr);

    // Position of czech in the listed order. Focus starts on the first item, so that many Down
    // presses reach it.
    auto czech = std::find(names.begin(), names.end(), "czech") - names.begin();
    for (long i = 0; i < czech; ++i) Tap(WbKeys::DOWN);
    TakePlayed();
    // Return plays the enter sound and then StoreInfoOpen. It leaves the welcome menu as the only
    // screen, stores czech, loads its texts and, for this pack, the English fallback.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"Menu/Enter.ogg", "Menu/StoreInfoOpen.ogg"}));
    ASSERT_EQ(TheGame->Screens.Count(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<WelcomeMenu>(TheGame->Screens.Top()), nullptr) << "the first launch";
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "czech");
    EXPECT_EQ(wembric::LanguagePack::GetString("OptionsScreenCloseButton"), "Zavrit");
    EXPECT_TRUE(EnglishFallbackLoaded());

    StopGame();
    // Reloaded from disk after the game stops, to show the choice was written and not only held in
    // memory.
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "czech");
}

TEST_F(Game1Test, LaterStartsLoadTheChosenPackWithTheEnglishFallbackOnlyWhenNeeded) {
    // Each case pairs a stored pack with whether the English fallback must be loaded after the
    // start: only czech needs it.
    const std::pair<std::string, bool> cases[] = {{"czech", true}, {"russian", false}, {"plain", false}};
    for (const auto& [name, fallback] : cases) {
        SCOPED_TRACE(name);
        StoreLanguage(name);
        // Cleared so Delayed sees only this start's calls.
        Windows->Calls.clear();
        StartGame();
        ASSERT_EQ(TheGame->Screens.Count(), 1u);
        // A later start shows the logo screen alone, with no 0.8 s pause and no speech.
        EXPECT_NE(std::dynamic_pointer_cast<LogoScreen>(TheGame->Screens.Top()), nullptr);
        EXPECT_FALSE(Delayed(800'000'000));
        EXPECT_TRUE(TakeTexts().empty());
        EXPECT_EQ(EnglishFallbackLoaded(), fallback);
        StopGame();
    }
}

// A stored language whose pack can no longer be loaded does not end every later start: the failure
// is logged and the start goes on as the first one does, with the language menu. The stored choice
// changes only when the player chooses.
TEST_F(Game1Test, AStoredLanguageThatNoLongerLoadsShowsTheLanguageMenuAgain) {
    // Five ways a stored pack fails: an empty content means no file is written at all, then a
    // cut-off JSON, a value whose bytes the case name calls not UTF-8, an invalid culture, and a
    // non-string value.
    const std::pair<std::string, std::string> cases[] = {
        {"deleted", ""},
        {"damaged", R"({"Culture":"en","OptionsScreenCloseButton":)"},
        {"not UTF-8", "{\"Culture\":\"en\",\"OptionsScreenCloseButton\":\"\xff\xfe\"}"},
        {"bad culture", R"({"Culture":"not a culture!"})"},
        {"not strings", R"({"Culture":"en","OptionsScreenCloseButton":["Close"]})"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Cleared each round, so exactly one log per failing case can be counted.
        fs::remove_all("userData/errorLogs");
        StoreLanguage(name);
        if (!content.empty()) WriteLanguage(name, content);
        // Taken before the start, which must leave the options file byte for byte as it was.
        std::string stored = ReadFileBytes(DataStorage::OptionsPath);
        Windows->Calls.clear();
        // Drains speech left by the previous round, so texts[0] is this start's first text.
        TakeTexts();
        ASSERT_NO_THROW(StartGame());
        auto menu = LanguageMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->FirstRun);
        EXPECT_TRUE(Delayed(800'000'000));
        auto texts = TakeTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "Select language.");
        EXPECT_EQ(DataStorage::Options->LanguagePackName, name);
        // The stored name and the file both stay unchanged: the failure alone does not rewrite the
        // options.
        EXPECT_EQ(ReadFileBytes(DataStorage::OptionsPath), stored) << "the options were written";
        std::vector<fs::path> logs;
        if (fs::exists("userData/errorLogs")) {
            for (const auto& entry : fs::directory_iterator("userData/errorLogs")) logs.push_back(entry.path());
        }
        ASSERT_EQ(logs.size(), 1u) << "the failure is logged";
        // The single log must name the pack that failed.
        EXPECT_NE(ReadFileBytes(logs[0]).find(name), std::string::npos);
        StopGame();
        // Removes the case's pack, so later cases and the closing part find no pack under that
        // name. For the deleted case, there is nothing to remove and remove just returns false.
        fs::remove(Folder / "data/languages" / (name + ".lng"));
    }

    // Choosing a language stores the new choice and goes on with the start.
    StoreLanguage("deleted");
    // With no pack named deleted, the language menu comes back. Return picks its first item, the
    // start goes on to the logo because FirstLaunch is false, and the reloaded options hold the
    // new name.
    StartGame();
    auto menu = LanguageMenu();
    ASSERT_NE(menu, nullptr);
    std::string first = menu->Items[0]->Text;
    Tap(WbKeys::RETURN);
    EXPECT_NE(std::dynamic_pointer_cast<LogoScreen>(TheGame->Screens.Top()), nullptr);
    StopGame();
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->LanguagePackName, first);
}

// Saves the game data (with other coins) while files may grow to `bytes` only.
void SaveWithFileSizeLimit(rlim_t bytes) {
    // Soft and hard limits are equal, so the process cannot raise them. A write past the limit
    // raises SIGXFSZ, whose default action ends the process. Nine coins differ from the five
    // saved, so a finished save would show in the file.
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DataStorage::GameData->Coins = 9;
    DataStorage::SaveGameData();
}

// A save killed between the write of its hidden temporary file and the rename leaves that file
// behind; the next start removes such leftovers of the game's own writer in the folders the game
// writes, and nothing else. Here the kernel kills the save: the file size limit is reached in the
// middle of the write.
TEST_F(Game1Test, AStartRemovesWhatSavesKilledBeforeTheirRenameLeftBehind) {
    StoreLanguage("english");
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    DataStorage::GameData->Coins = 5;
    // A complete save with five coins; its bytes are the reference the killed save must not
    // change.
    DataStorage::SaveGameData();
    std::string saved = ReadFileBytes(DataStorage::GameDataPath);
    // EXPECT_EXIT runs the save in a forked child, so the limit and the kill stay in the child,
    // and the parent checks that it died of SIGXFSZ.
    EXPECT_EXIT(SaveWithFileSizeLimit(64), ::testing::KilledBySignal(SIGXFSZ), "");
    DataStorage::ResetForTests();
    std::vector<fs::path> killed;
    // The killed save's temporary file is the only hidden entry in userData starting ".save.dat.".
    // It is cut at 64 bytes, and the game data file still holds the earlier save because the
    // rename never ran.
    for (const auto& entry : fs::directory_iterator("userData")) {
        if (entry.path().filename().string().starts_with(".save.dat.")) killed.push_back(entry.path());
    }
    ASSERT_EQ(killed.size(), 1u) << "the killed save left its temporary file";
    EXPECT_EQ(fs::file_size(killed[0]), 64u);
    EXPECT_EQ(ReadFileBytes(DataStorage::GameDataPath), saved);

    fs::create_directories("userData/recordings");
    fs::create_directories("userData/errorLogs");
    // Leftovers are hidden files named after a file the game writes in that folder, followed by a
    // dot and six letters or digits.
    const std::vector<fs::path> leftovers{"userData/.settings.dat.a1B2c3", "userData/.keyConfig.json.k3Y9aB",
                                          "userData/recordings/.recording 1.wrc.Zz09Aa",
                                          "userData/errorLogs/.error 2024_01_01 10-00-00.log.QWERTY"};
    // Hidden files of the same shape whose names are not those of a file the game writes there:
    // the player's own, such as a backup of the options.
    const std::vector<fs::path> kept{"userData/.options.backup",
                                     "userData/.notes.txt.ABCDEF",
                                     "userData/.settings.dat.backup.ABCDEF",
                                     "userData/recordings/.my take.ogg.ABCDEF",
                                     "userData/recordings/.save.dat.ABCDEF",
                                     "userData/errorLogs/.summary.txt.QWERTY",
                                     "userData/errorLogs/.settings.dat.ABCDEF",
                                     "userData/.hidden",
                                     "userData/.notes.txt.bak",
                                     "userData/.save.dat.ABC-12",
                                     "userData/.save.dat.ABCDEFG",
                                     "userData/..ABCDEF",
                                     "userData/save.dat.ABCDEF",
                                     "userData/recordings/.recording 1.wrc.Zz09A",
                                     "data/.state.dat.ABCDEF",
                                     ".Vantorel.ABCDEF",
                                     "userData/recordings/inner/.recording 2.wrc.ABCDEF"};
    for (const auto& path : leftovers) std::ofstream(path) << "partial";
    for (const auto& path : kept) {
        // A name with no folder has an empty parent path, so the current folder is created
        // instead.
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path) << "kept";
    }
    // A directory and a symlink of the leftover shape must both survive. The file the link points
    // to must keep its content, so the cleanup does not follow the link.
    fs::create_directories("userData/.folder.ABCDEF");
    std::ofstream("outside") << "kept";
    fs::create_symlink(fs::absolute("outside"), "userData/.link.ABCDEF");

    StartGame();
    EXPECT_FALSE(fs::exists(killed[0]));
    for (const auto& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_directory("userData/.folder.ABCDEF"));
    EXPECT_TRUE(fs::is_symlink("userData/.link.ABCDEF"));
    EXPECT_EQ(ReadFileBytes("outside"), "kept");
    EXPECT_EQ(ReadFileBytes(DataStorage::GameDataPath), saved);
}

// Another GameInstance holding the same name stands for a running game. ExitTrap turns the process
// exit into a ProcessExited exception carrying the code, so the test can check the code and go on.
TEST_F(Game1Test, ASecondInstanceIsToldAndEndsWithCodeZero) {
    wembric::GameInstance other(settings::InstanceName);
    wembric::testing::ExitTrap trap;
    try {
        StartGame();
        FAIL() << "the second instance went on";
    } catch (const wembric::testing::ProcessExited& exited) {
        EXPECT_EQ(exited.Code, 0);
    }
    auto& calls = Windows->Calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MessageBox Error / Another game instance is already running"),
              calls.end());
    // A blind player hears it, and nobody has to answer the box for the process to end.
    EXPECT_EQ(Speech->Texts(), std::vector<std::string>{"Error. Another game instance is already running"});
    // The box is given one wait bound of FatalBoxWaitMs.
    EXPECT_EQ(Windows->BoxBounds, std::vector{std::chrono::milliseconds(wembric::Utils::FatalBoxWaitMs)});
    // No key config is written, because the start ends before that step.
    EXPECT_FALSE(fs::exists(DataStorage::KeyConfigPath));
}

// A lock that cannot be had for another reason than a running game (here its file in each of its
// places belongs to another account) is told in plain words, and the start ends with code 1
// before anything of the player's is read or written; it is no fatal error.
TEST_F(Game1Test, ALockThatCannotBeHadIsToldInPlainWordsAndEndsTheStartWithOne) {
    // The three places a lock file may be, tried in this order. The temporary one carries the user
    // id.
    const std::string name = settings::InstanceName;
    const fs::path places[] = {Folder / "run" / (name + ".lock"), Folder / "home/.cache" / name / (name + ".lock"),
                               Folder / "tmp" / (name + "-" + std::to_string(::getuid()) + ".lock")};
    std::string reasons;
    for (const fs::path& lock : places) {
        fs::create_directories(lock.parent_path());
        std::ofstream(lock) << "";
        // Each file is given to uid 12345 with mode 0644. Changing the owner to another account
        // needs the privilege to change owners, and the ASSERT stops the test when that privilege
        // is missing.
        ASSERT_EQ(::chown(lock.c_str(), 12345, 12345), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
        // Reasons are joined with "; " in the order of the places, e.g. "A belongs to another
        // account; B belongs to another account".
        reasons += (reasons.empty() ? "" : "; ") + lock.string() + " belongs to another account";
    }
    wembric::testing::ExitTrap trap;
    try {
        StartGame();
        FAIL() << "the game started without its lock";
    } catch (const wembric::testing::ProcessExited& exited) {
        EXPECT_EQ(exited.Code, 1);
    }
    const std::string told =
        "MessageBox Error / The game cannot start: no lock file that keeps a second copy of the game from running "
        "can be used: " + reasons + ".";
    auto& calls = Windows->Calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), told), calls.end()) << ::testing::PrintToString(calls);
    // The spoken text is the box text with its "MessageBox Error / " prefix replaced by "Error. ".
    EXPECT_EQ(Speech->LastText(), told.substr(std::string("MessageBox Error / ").size()).insert(0, "Error. "));
    EXPECT_EQ(Windows->BoxBounds, std::vector{std::chrono::milliseconds(wembric::Utils::FatalBoxWaitMs)});
    // No call mentions "Fatal error", so the exit is reported as an ordinary refusal to start.
    for (const auto& call : calls) EXPECT_EQ(call.find("Fatal error"), std::string::npos) << call;
    EXPECT_FALSE(fs::exists(DataStorage::KeyConfigPath));
    // Not even the error log folder is created.
    EXPECT_FALSE(fs::exists(MainClass::ErrorLogFolder));
}

TEST_F(Game1Test, FramesDoNoGameDataWorkBeforeTheGameDataIsLoaded) {
    StoreLanguage("english");
    StartGame();
    // With the lock removed and the autosave timer pushed 400 s back, 6000 ms of frames would
    // renew the lock and save if the game data counted as loaded. It is not loaded after a later
    // start that has only reached the logo.
    fs::path lock = Game1::InstanceLock->Path();
    fs::remove(lock);
    TheGame->AutosaveTimer.Start -= std::chrono::milliseconds(400000);
    Frame(6000);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
}

TEST_F(Game1Test, FramesAdvanceTheRecordersUntilTheirSaveIsDone) {
    StoreLanguage("english");
    StartGame();
    std::string path = (Folder / "recording.wrc").string();
    // A recording of the interface sounds is started and then stopped at once, leaving only its
    // save to finish.
    wembric::SoundManagerRecorderRegistry::StartRecording(path, false, false, {Globals::InterfaceSounds()});
    wembric::SoundManagerRecorderRegistry::StopRecording(0);
    // Real sleeps between frames give the save wall-clock time. The loop stops once the registry
    // is empty, after at most 500 rounds.
    for (int i = 0; i < 500 && !wembric::SoundManagerRecorderRegistry::Recorders().empty(); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(wembric::SoundManagerRecorderRegistry::Recorders().empty());
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(Game1Test, TheLockIsRenewedOnlyAfterMoreThanFiveSecondsOfFrames) {
    StoreLanguage("english");
    StartGame();
    // Game data present, so frames do their game-data work, unlike in the test above.
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    fs::path lock = Game1::InstanceLock->Path();
    TheGame->InstanceCheckTimer.Restart();
    fs::remove(lock);
    // 4000 + 1000 ms reaches exactly 5000 ms, which is not yet enough. One more millisecond renews
    // the lock, restarts the timer at 0 and leaves it running.
    Frame(4000);
    Frame(1000);
    EXPECT_FALSE(fs::exists(lock)) << "renewed at exactly 5000 ms";
    Frame(1);
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_EQ(TheGame->InstanceCheckTimer.ElapsedMilliseconds, 0);
    EXPECT_FALSE(TheGame->InstanceCheckTimer.Paused);
}

TEST_F(Game1Test, FramesCountTheTotalTimeAndKeepTheCoinsInRange) {
    StoreLanguage("english");
    StartGame();
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    // Coins are clamped to 0..1000000000: -5 becomes 0, 1000000001 becomes 1000000000, and 42 and
    // 0 stay.
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {1000000001, 1000000000}, {42, 42}, {0, 0}};
    for (const auto& [coins, kept] : cases) {
        DataStorage::GameData->Coins = coins;
        Frame(10);
        EXPECT_EQ(DataStorage::GameData->Coins, kept) << coins;
    }
    // Four frames of 10 ms each add up to 40 in the total time.
    EXPECT_EQ(DataStorage::GameData->Stats.TotalTime.Value, 40);
}

TEST_F(Game1Test, TheBackgroundSaveComesEveryFiveMinutesAndIsSkippedDuringASession) {
    StoreLanguage("english");
    StartGame();
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    GameMode::Current = &GameMode::Normal;
    // 300001 ms is just over the five-minute period. With a mode current, the frame skips the save
    // but still restarts the timer.
    TheGame->AutosaveTimer.Start -= std::chrono::milliseconds(300001);
    Frame();
    // Saves run in the background, so the test waits for them before looking for the file.
    DataStorage::WaitForPendingSaves();
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
    EXPECT_LT(TheGame->AutosaveTimer.ElapsedMilliseconds(), 1000) << "the timer restarts anyway";

    GameMode::Current = nullptr;
    Frame();
    DataStorage::WaitForPendingSaves();
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath)) << "the next attempt waits a whole period";

    // A full period passes again with no mode current, so this time the save is written.
    TheGame->AutosaveTimer.Start -= std::chrono::milliseconds(300001);
    Frame();
    DataStorage::WaitForPendingSaves();
    EXPECT_TRUE(fs::exists(DataStorage::GameDataPath));
    // A null result means no background save failure was recorded.
    EXPECT_EQ(DataStorage::TakeBackgroundSaveFailure(), nullptr);
}

TEST_F(Game1Test, ClosingTheWindowSavesTheGameDataOnceItIsLoaded) {
    StoreLanguage("english");
    StartGame();
    // The first quit comes before any game data is loaded: the exit is requested but nothing is
    // saved.
    Windows->PushQuit();
    Frame();
    EXPECT_TRUE(TheGame->ExitRequested);
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));

    // With game data present, the quit saves it, and reloading it from disk gives back the 77
    // coins.
    DataStorage::CurrentVersion = Version(1, 2, 0);
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    DataStorage::GameData->Coins = 77;
    Windows->PushQuit();
    Frame();
    ASSERT_TRUE(fs::exists(DataStorage::GameDataPath));
    DataStorage::GameData.reset();
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 77);
}

}  // namespace
}  // namespace vantorel::testing
