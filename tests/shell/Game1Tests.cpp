#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "ScreensTestSupport.h"
#include "ShellTestSupport.h"
#include "VantorelSettings.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/themes/ThemePool.h"
#include "framework/core/Exceptions.h"
#include "framework/core/GameInstance.h"
#include "framework/forms/AudioForm.h"
#include "framework/menus/MenuScreen.h"
#include "framework/sound/SoundManager.h"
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

class Game1Test : public ShellTest {
protected:
    // Stores the options with a chosen language and the first launch over, as an earlier run
    // would have; the logo comes first then, without the update check.
    void StoreLanguage(const std::string& name) {
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::Options->LanguagePackName = name;
        DataStorage::Options->FirstLaunch = false;
        DataStorage::Options->CheckForUpdatesOnStartup = false;
        DataStorage::SaveOptions();
        DataStorage::ResetForTests();
    }
    bool EnglishFallbackLoaded() {
        try {
            wembric::LanguagePack::GetString(EnglishOnlyKey);
            return true;
        } catch (const wembric::LanguagePackKeyNotFoundException&) {
            return false;
        }
    }
    std::shared_ptr<LanguageSelectMenuClass> LanguageMenu() {
        return std::dynamic_pointer_cast<LanguageSelectMenuClass>(TheGame->Screens.Top());
    }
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
    EXPECT_TRUE(Delayed(800'000'000));

    auto menu = LanguageMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->FirstRun);
    auto names = wembric::LanguagePack::GetPackNames("data/languages/");
    ASSERT_EQ(menu->Items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(menu->Items[i]->Text, names[i]);
    EXPECT_EQ(menu->EscapeItem, nullptr);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Select language.", names[0]}));
}

TEST_F(Game1Test, ChoosingTheFirstLanguageLoadsItSavesTheOptionsAndContinuesTheStart) {
    std::map<std::string, std::string> welcome;
    for (int i = 1; i <= 6; ++i) welcome["WelcomeMenu" + std::to_string(i)] = "Welcome " + std::to_string(i);
    AddTexts("english", welcome);
    WriteSound("Menu/StoreInfoOpen.ogg");
    StartGame();
    RecordMenuSounds();
    auto names = wembric::LanguagePack::GetPackNames("data/languages/");
    TakeTexts();
    Tap(WbKeys::DOWN);
    Tap(WbKeys::UP);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{names[1], names[0]}));
    Tap(WbKeys::ESCAPE);
    EXPECT_TRUE(TakeTexts().empty());
    ASSERT_NE(LanguageMenu(), nullptr);

    auto czech = std::find(names.begin(), names.end(), "czech") - names.begin();
    for (long i = 0; i < czech; ++i) Tap(WbKeys::DOWN);
    TakePlayed();
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"Menu/Enter.ogg", "Menu/StoreInfoOpen.ogg"}));
    ASSERT_EQ(TheGame->Screens.Count(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<WelcomeMenu>(TheGame->Screens.Top()), nullptr) << "the first launch";
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "czech");
    EXPECT_EQ(wembric::LanguagePack::GetString("OptionsScreenCloseButton"), "Zavrit");
    EXPECT_TRUE(EnglishFallbackLoaded());

    StopGame();
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "czech");
}

TEST_F(Game1Test, LaterStartsLoadTheChosenPackWithTheEnglishFallbackOnlyWhenNeeded) {
    const std::pair<std::string, bool> cases[] = {{"czech", true}, {"russian", false}, {"plain", false}};
    for (const auto& [name, fallback] : cases) {
        SCOPED_TRACE(name);
        StoreLanguage(name);
        Windows->Calls.clear();
        StartGame();
        ASSERT_EQ(TheGame->Screens.Count(), 1u);
        EXPECT_NE(std::dynamic_pointer_cast<LogoScreen>(TheGame->Screens.Top()), nullptr);
        EXPECT_FALSE(Delayed(800'000'000));
        EXPECT_TRUE(TakeTexts().empty());
        EXPECT_EQ(EnglishFallbackLoaded(), fallback);
        StopGame();
    }
}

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
    EXPECT_FALSE(fs::exists(DataStorage::KeyConfigPath));
}

TEST_F(Game1Test, FramesDoNoGameDataWorkBeforeTheGameDataIsLoaded) {
    StoreLanguage("english");
    StartGame();
    fs::path lock = wembric::GameInstance::LockPath(settings::InstanceName);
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
    wembric::SoundManagerRecorderRegistry::StartRecording(path, false, false, {Globals::InterfaceSounds()});
    wembric::SoundManagerRecorderRegistry::StopRecording(0);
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
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    fs::path lock = wembric::GameInstance::LockPath(settings::InstanceName);
    TheGame->InstanceCheckTimer.Restart();
    fs::remove(lock);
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
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {1000000001, 1000000000}, {42, 42}, {0, 0}};
    for (const auto& [coins, kept] : cases) {
        DataStorage::GameData->Coins = coins;
        Frame(10);
        EXPECT_EQ(DataStorage::GameData->Coins, kept) << coins;
    }
    EXPECT_EQ(DataStorage::GameData->Stats.TotalTime.Value, 40);
}

TEST_F(Game1Test, TheBackgroundSaveComesEveryFiveMinutesAndIsSkippedDuringASession) {
    StoreLanguage("english");
    StartGame();
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    GameMode::Current = &GameMode::Normal;
    TheGame->AutosaveTimer.Start -= std::chrono::milliseconds(300001);
    Frame();
    DataStorage::WaitForPendingSaves();
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
    EXPECT_LT(TheGame->AutosaveTimer.ElapsedMilliseconds(), 1000) << "the timer restarts anyway";

    GameMode::Current = nullptr;
    Frame();
    DataStorage::WaitForPendingSaves();
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath)) << "the next attempt waits a whole period";

    TheGame->AutosaveTimer.Start -= std::chrono::milliseconds(300001);
    Frame();
    DataStorage::WaitForPendingSaves();
    EXPECT_TRUE(fs::exists(DataStorage::GameDataPath));
    EXPECT_EQ(DataStorage::TakeBackgroundSaveFailure(), nullptr);
}

TEST_F(Game1Test, ClosingTheWindowSavesTheGameDataOnceItIsLoaded) {
    StoreLanguage("english");
    StartGame();
    Windows->PushQuit();
    Frame();
    EXPECT_TRUE(TheGame->ExitRequested);
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));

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
