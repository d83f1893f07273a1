/*
 * Carries the game object's start-up and per-frame work. Initialize takes the single-instance lock
 * before anything else, because the leftover clean-up that follows counts on no other run writing
 * the same folders. It then loads the key configuration and options before the sound volumes are
 * read from them, wires the themes and session screens, and shows the first screen.
 * ShowFirstScreen goes either to the language menu or, after loading the chosen pack, to the
 * welcome or logo screen. Update does the game-data work only once DataStorage::GameData is set,
 * which OpenMainMenu's load brings about. Failures the game survives go to standard error and to
 * MainClass's error log.
 */
#include "shell/Game1.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "VantorelSettings.h"
#include "entities/notation/NumberNotation.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/themes/ThemePool.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Utils.h"
#include "framework/forms/AudioForm.h"
#include "framework/input/GameWindow.h"
#include "framework/keys/KeyMap.h"
#include "framework/menus/MenuScreen.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/Process.h"
#include "framework/platform/WindowSystem.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/session/GameProcessClass.h"
#include "game/session/SessionScreens.h"
#include "game/storage/DataStorage.h"
#include "shell/MainClass.h"
#include "shell/forms/SkillLevelsSetForm.h"
#include "shell/menus/LanguageSelectMenuClass.h"
#include "shell/menus/MainMenuClass.h"
#include "shell/menus/PauseMenuClass.h"
#include "shell/menus/ResultMenuClass.h"
#include "shell/screens/GameObjectMapScreen.h"
#include "shell/screens/LogoScreen.h"
#include "shell/screens/WelcomeMenu.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The screens a session opens above itself are the shell's menus and forms.
void SetupSessionScreens() {
    // Fills the factories SessionScreens holds; each builds a shell screen from the arguments the
    // session passes.
    SessionScreens::PauseMenu = [](int32_t secondsLeft) { return std::make_shared<PauseMenuClass>(secondsLeft); };
    SessionScreens::ResultMenu = [](SessionScreens::Callback close) {
        // The item argument is ignored: whichever item the result menu reports, the moved-in close
        // callback runs.
        return std::make_shared<ResultMenuClass>([close = std::move(close)](wembric::MenuItem*) { close(); });
    };
    SessionScreens::ObjectMap = [](const std::vector<GameObjectGridCell*>& cells, SessionScreens::Callback close) {
        return std::make_shared<GameObjectMapScreen>(cells, std::move(close));
    };
    // The form is built from the process's PowerRecoveringLevel and SkillLevels and is handed the
    // resume callback.
    SessionScreens::SkillLevelsSetForm = [](GameProcessClass& process, SessionScreens::Callback resume) {
        return std::make_shared<SkillLevelsSetForm>(process.PowerRecoveringLevel, process.SkillLevels,
                                                    std::move(resume));
    };
}

}  // namespace

void Game1::Initialize() {
    auto& system = wembric::platform::Sdl3();
    // A title set earlier is kept, as RunGame's LoadState sets it from the manifest version; only
    // an absent or empty title is replaced with the debug one and pushed to the window.
    if (!Title || Title->empty()) {
        Title = "Vantorel debug";
        system.SetWindowTitle(Window->Handle, Title->c_str());
    }
    FramesPerSecond = 120;
    try {
        // Taken before any file is loaded or cleaned, so a second instance exits without touching
        // the shared folders.
        InstanceLock = std::make_unique<wembric::GameInstance>(settings::InstanceName);
    } catch (const wembric::GameInstanceIsAlreadyRunningException&) {
        wembric::Utils::TellPlayer("Error", "Another game instance is already running");
        wembric::platform::ExitProcess(0);
    } catch (const wembric::CouldNotAcquireInstanceMutexException& error) {
        // Not a running game: the player (or whoever helps) is told what stands in the way.
        std::string text = std::string("The game cannot start: ") + error.what() + ".";
        std::fprintf(stderr, "%s\n", text.c_str());
        wembric::Utils::TellPlayer("Error", text);
        wembric::platform::ExitProcess(1);
    }
    // Must come after the lock, because the clean-up is only sound while no other run can be
    // mid-write.
    RemoveWriteLeftovers();
    // Starts the wall-clock autosave period at set-up, so the first background save comes no
    // sooner than 300000 ms (5 minutes) later, and only once game data is loaded.
    AutosaveTimer.Restart();
    wembric::NumberNotation::AddDefaultNotations();
    DataStorage::LoadKeyConfig();
    // Options must be loaded before the volumes below read GameVolume and before ShowFirstScreen
    // reads LanguagePackName.
    DataStorage::LoadOptions();
    wembric::MenuScreen::SetDefaultSoundManager(Globals::MenuSounds());
    wembric::AudioForm::DefaultSoundManager = Globals::MenuSounds();
    // Quitting through the window before OpenMainMenu writes nothing, since SaveOnClose saves only
    // loaded game data.
    Window->QuitRequested.Subscribe([this](wembric::GameWindow*) { SaveOnClose(); });
    Globals::MenuSounds()->SetVolume(DataStorage::Options->GameVolume);
    Globals::InterfaceSounds()->SetVolume(DataStorage::Options->GameVolume);
    SetupThemes();
    // Needs SetupThemes to have filled the pool first.
    Globals::FormTheme = wembric::ThemePool::GetTheme("default");
    // Done before the first screen is pushed, so any session opened from it finds its factories
    // set.
    SetupSessionScreens();
    ShowFirstScreen();
}

void Game1::RemoveWriteLeftovers() {
    // Holding the lock, no other run of the game can be writing these folders now. Only what the
    // game itself writes in each folder is looked at: a player's own hidden files stay.
    using wembric::platform::AtomicFile;
    // Leftovers are matched by file name only, so each of the three stored paths is reduced to its
    // last component before comparing.
    AtomicFile::RemoveLeftovers(DataStorage::UserDataFolder, [](std::string_view name) {
        return name == fs::path(DataStorage::OptionsPath).filename().string() ||
               name == fs::path(DataStorage::GameDataPath).filename().string() ||
               name == fs::path(DataStorage::KeyConfigPath).filename().string();
    });
    AtomicFile::RemoveLeftovers(DataStorage::RecordingsFolder, [](std::string_view name) {
        return name.starts_with("recording ") && name.ends_with(".wrc");
    });
    // Dated names are matched by prefix and extension; this filter fits the "error <time>.log" and
    // "error <time> (n).log" names ErrorLogName builds.
    AtomicFile::RemoveLeftovers(MainClass::ErrorLogFolder, [](std::string_view name) {
        return name.starts_with("error ") && name.ends_with(".log");
    });
}

void Game1::SetupThemes() {
    wembric::ThemePool::Password = settings::ThemePassword;
    wembric::ThemePool::FileExtension = ".wth";
    wembric::ThemePool::DirectoryPath = "data/themes";
    wembric::ThemePool::LoadThemes();
}

void Game1::ShowFirstScreen() {
    const std::string& name = DataStorage::Options->LanguagePackName;
    // An empty name means no choice yet; a stored name whose pack fails to load leads to the same
    // language menu, and the name stays in the options.
    if (name.empty() || !LoadChosenLanguage(name)) {
        // 800 ms × 1,000,000 = 800,000,000 ns, computed in uint64_t as DelayNS takes nanoseconds.
        wembric::platform::Sdl3().DelayNS(uint64_t{FirstLanguageMenuDelayMs} * 1'000'000);
        Screens.Push(std::make_shared<LanguageSelectMenuClass>(true));
        return;
    }
    if (DataStorage::Options->FirstLaunch) {
        Screens.Push(std::make_shared<WelcomeMenu>());
    } else {
        Screens.Push(std::make_shared<LogoScreen>());
    }
}

bool Game1::LoadChosenLanguage(const std::string& name) {
    try {
        // The inner catch wraps whatever the load threw as the nested cause of a
        // LanguagePackLoadException; the outer catch logs that wrapper, so FailureText prints the
        // game's message, then "---> " and the original cause.
        try {
            wembric::LanguagePack::LoadWithFallback(LanguageSelectMenuClass::PackPath(name));
            return true;
        } catch (const std::exception&) {
            std::throw_with_nested(wembric::LanguagePackLoadException(
                "The chosen language pack '" + name + "' could not be loaded; the language menu is shown instead"));
        }
    } catch (const std::exception&) {
        LogFailure(std::current_exception());
        return false;
    }
}

void Game1::LogFailure(std::exception_ptr failure) {
    std::fprintf(stderr, "%s\n", MainClass::FailureText(failure).c_str());
    // A std::exception thrown while writing the log is only reported on standard error, so logging
    // does not end the game.
    try {
        MainClass::ExceptionIntoFile(failure);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The error log could not be written: %s\n", error.what());
    }
}

void Game1::OpenMainMenu() {
    DataStorage::LoadGameData();
    Globals::ApplyPanMode(false);
    wembric::Sound& music = *Globals::Music();
    music.Load("Menu/Music.ogg");
    Screens.Push(std::make_shared<MainMenuClass>());
    // The volume is set after Load and before Play, so the music starts at the player's music
    // volume.
    music.SetVolume(DataStorage::Options->MusicVolume);
    music.Play(true, false);
}

void Game1::Update(float ms) {
    wembric::KeyMap::UpdateModifierState();
    Screens.UpdateTop(ms);
    wembric::SoundManagerRecorderRegistry::Update();
    // Before the game data is loaded (language menu, welcome, logo) the frame ends here.
    if (!DataStorage::GameData) return;
    UpdateGameData(ms);
}

void Game1::UpdateGameData(float ms) {
    GameDataStorage& data = *DataStorage::GameData;
    data.Stats.TotalTime.Value += ms;
    // Lock renewal counts frame time: at 120 frames per second, about 600 frames pass between
    // rechecks.
    if (static_cast<int64_t>(InstanceCheckTimer.ElapsedMilliseconds) > InstanceCheckPeriodMs) {
        InstanceCheckTimer.Restart();
        if (InstanceLock) InstanceLock->Recheck();
    }
    if (AutosaveTimer.ElapsedMilliseconds() > AutosavePeriodMs) {
        AutosaveTimer.Restart();
        // No background save while a game mode runs; the timer was still restarted, so the next
        // try comes a full period later.
        if (!GameMode::Current) {
            // A failed background save goes unreported; the next one comes a period later.
            DataStorage::TakeBackgroundSaveFailure();
            DataStorage::SaveGameDataInBackground();
        }
    }
    // Applied every frame once data is loaded: -5 becomes 0, and 1,200,000,000 becomes
    // 1,000,000,000.
    data.Coins = std::clamp(data.Coins, 0, MaximumCoins);
}

void Game1::SaveOnClose() {
    if (DataStorage::GameData) DataStorage::SaveGameData();
}

Game1& Game1::Instance() {
    // Null both while Globals::Game is unset and when it holds another Game type. RunGame sets it
    // only after Initialize returns, so a call from inside Initialize throws.
    auto* game = dynamic_cast<Game1*>(Globals::Game);
    if (!game) throw std::logic_error("The game object is not set");
    return *game;
}

}  // namespace vantorel
