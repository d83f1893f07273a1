// A program folder and a game for the session tests: the current directory is a fresh temporary
// folder with a short sound under every name the game ships (the recipes under assets/sounds), a
// language pack whose texts show their arguments, new options, game data and default key bindings;
// a game on the fake window layer is the shared game object, sound plays on an offline engine,
// speech is recorded and the shared random source is seeded. The shell's menus and forms are
// stood for by plain screens that record how they were made. Frames are stepped by hand at 120
// frames a second: window events, frame-delta timers, modifier keys, the top screen, the recorders,
// the engine's output up to the fixture's clock (so sounds end and free their slots), the key
// roll-over.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/notation/NumberNotation.h"
#include "framework/core/Game.h"
#include "framework/core/RandomSource.h"
#include "framework/core/Timers.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/input/WbKeys.h"
#include "framework/keys/KeyMap.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/RecordingScreenReader.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameScreenClass.h"
#include "game/session/SessionScreens.h"
#include "game/storage/DataStorage.h"
#include "game/world/GameObjectGrid.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace vantorel::testing {

namespace fs = std::filesystem;
using wembric::WbKeys;

// One sound played on one of the four shared managers.
struct PlayedSound {
    std::string Manager;
    std::string File;
    bool Positional = false;
    float X = 0;
    float Y = 0;
    float Pitch = 100;
    bool Looping = false;
    // Milliseconds since the fixture started stepping frames.
    double At = 0;
};

class SessionTestGame : public wembric::Game {
public:
    SessionTestGame() { FramesPerSecond = 120; }
    void Initialize() override {}
    void Update(float ms) override { Screens.UpdateTop(ms); }
};

// A screen standing for one of the shell's menus or forms: it does nothing by itself.
class RecordedScreen : public wembric::Screen {
public:
    void Update(float) override {}
    void OnActivated(bool) override { ++Activations; }
    // What the maker was given: the seconds left, or the number of occupied cells of the map.
    int32_t SecondsLeft = 0;
    std::function<void()> Close;
    int Activations = 0;
};

class SessionTest : public ::testing::Test {
protected:
    static constexpr float FrameMs = 1000.0f / 120;

    void SetUp() override {
        wembric::Keyboard::Reset();
        folder_.emplace("vantorel-session-", "sounds", true);
        WriteShippedSounds();
        WritePack();
        wembric::LanguagePack::Load("pack.lng");
        DataStorage::ResetForTests();
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::GameData = std::make_unique<GameDataStorage>();
        DataStorage::CreateDefaultKeyConfig();
        DataStorage::CurrentVersion = wembric::Version(1, 0, 0);
        Globals::ResetForTests();
        TheGame = std::make_unique<SessionTestGame>();
        Globals::Game = TheGame.get();
        GameMode::Current = nullptr;
        wembric::RandomSource::Seed(11);
        Listen("menu", *Globals::MenuSounds());
        Listen("interface", *Globals::InterfaceSounds());
        Listen("world", *Globals::WorldSounds());
        Listen("object", *Globals::ObjectSounds());
        SessionScreens::PauseMenu = [this](int32_t secondsLeft) {
            auto menu = std::make_shared<RecordedScreen>();
            menu->SecondsLeft = secondsLeft;
            PauseMenus.push_back(menu);
            return menu;
        };
        SessionScreens::ResultMenu = [this](std::function<void()> close) {
            auto menu = std::make_shared<RecordedScreen>();
            menu->Close = std::move(close);
            ResultMenus.push_back(menu);
            return menu;
        };
        SessionScreens::ObjectMap = [this](const std::vector<GameObjectGridCell*>& cells, std::function<void()> close) {
            auto map = std::make_shared<RecordedScreen>();
            map->SecondsLeft = static_cast<int32_t>(cells.size());
            map->Close = std::move(close);
            ObjectMaps.push_back(map);
            return map;
        };
        SessionScreens::SkillLevelsSetForm = [this](GameProcessClass& process, std::function<void()> resume) {
            auto form = std::make_shared<RecordedScreen>();
            FormProcess = &process;
            form->Close = std::move(resume);
            SkillForms.push_back(form);
            return form;
        };
    }

    void TearDown() override {
        wembric::SoundManagerRecorderRegistry::ResetForTests();
        Screen.reset();
        TheGame.reset();
        SessionScreens::ResetForTests();
        GameMode::Current = nullptr;
        Globals::ResetForTests();
        DataStorage::ResetForTests();
        wembric::LanguagePack::Reset();
        wembric::NumberNotation::Reset();
        wembric::Keyboard::Reset();
        folder_.reset();
    }

    // [SECTION] Frames and keys

    void Frame(float ms = FrameMs) {
        TheGame->Window->PollEvents();
        wembric::DeltaBasedTimerContract::UpdateAll(ms);
        Now += ms;
        wembric::KeyMap::UpdateModifierState();
        TheGame->Update(ms);
        wembric::SoundManagerRecorderRegistry::Update();
        PlayAudio();
        wembric::Keyboard::Update();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // Steps frames for about `ms` milliseconds.
    void RunFor(double ms) {
        double end = Now + ms;
        while (Now < end) Frame();
    }

    // Steps frames until the condition holds; fails after `limitMs`.
    void RunUntil(const std::function<bool()>& condition, double limitMs = 20000) {
        double end = Now + limitMs;
        while (!condition()) {
            ASSERT_LT(Now, end) << "the condition did not come true in time";
            Frame();
        }
    }

    void Down(WbKeys key) { Windows->PushKey(static_cast<int>(key), true); }
    void Up(WbKeys key) { Windows->PushKey(static_cast<int>(key), false); }

    // Presses the keys together: the action fires in the second frame; released in the third.
    void Tap(std::vector<WbKeys> keys) {
        for (WbKeys key : keys) Down(key);
        Frame();
        Frame();
        for (WbKeys key : keys) Up(key);
        Frame();
    }
    void Tap(WbKeys key) { Tap(std::vector<WbKeys>{key}); }

    // [SECTION] The session

    // Makes, starts and pushes a session screen of the mode.
    void Begin(const GameMode& mode) {
        GameMode::Current = &mode;
        Screen = std::make_shared<GameScreenClass>();
        Screen->startGame();
        TheGame->Screens.Push(Screen);
    }

    // Begins a session and steps through the countdown until the game runs.
    void BeginRunning(const GameMode& mode = GameMode::Normal) {
        Begin(mode);
        RunUntil([this] { return Screen->Phase == GameScreenClass::Playing; });
    }

    GameProcessClass& Process() { return *Screen->Process; }
    GamePointCounter& Points() { return Globals::PointCounter(); }
    GameDataStorage& Data() { return *DataStorage::GameData; }
    OptionsStorage& Options() { return *DataStorage::Options; }

    // [SECTION] What was heard and said

    // Sounds played since the last call, and forgets them.
    std::vector<PlayedSound> TakePlayed() { return std::exchange(Played, {}); }

    // The sounds played since the last call whose file starts with one of the prefixes; forgets
    // all of them.
    std::vector<PlayedSound> TakePlayed(const std::vector<std::string>& prefixes) {
        std::vector<PlayedSound> matching;
        for (auto& played : TakePlayed()) {
            for (const auto& prefix : prefixes) {
                if (played.File.rfind(prefix, 0) == 0) {
                    matching.push_back(played);
                    break;
                }
            }
        }
        return matching;
    }
    std::vector<PlayedSound> TakePlayed(const std::string& prefix) { return TakePlayed(std::vector<std::string>{prefix}); }

    static std::vector<std::string> Files(const std::vector<PlayedSound>& sounds) {
        std::vector<std::string> files;
        for (const auto& sound : sounds) files.push_back(sound.File);
        return files;
    }

    std::vector<std::string> TakeTexts() {
        auto texts = Speech.Texts();
        Speech.Clear();
        return texts;
    }

    wembric::testing::FakeWindowSystemScope Windows;
    wembric::RecordingSpeechScope Speech;
    std::unique_ptr<SessionTestGame> TheGame;
    std::shared_ptr<GameScreenClass> Screen;
    std::vector<PlayedSound> Played;
    std::vector<std::shared_ptr<RecordedScreen>> PauseMenus;
    std::vector<std::shared_ptr<RecordedScreen>> ResultMenus;
    std::vector<std::shared_ptr<RecordedScreen>> ObjectMaps;
    std::vector<std::shared_ptr<RecordedScreen>> SkillForms;
    GameProcessClass* FormProcess = nullptr;
    double Now = 0;

private:
    // The engine's part of the frame: the offline output renders up to the fixture's clock, so
    // sounds end as they would in the game and their managers can free the slots.
    void PlayAudio() {
        auto due = static_cast<uint64_t>(Now * wembric::Sound::SampleRate / 1000);
        if (due <= renderedFrames_) return;
        std::vector<float> rendered;
        wembric::Sound::FmodSystem()->RenderOffline(static_cast<uint32_t>(due - renderedFrames_), rendered);
        renderedFrames_ = due;
    }

    void Listen(const std::string& name, wembric::SoundManager& manager) {
        manager.SoundPlayed.Subscribe([this, name](wembric::SoundManager*, const wembric::SoundManager::SoundPlayedEventArgs& args) {
            Played.push_back({name, args.File, false, 0, 0, args.Pitch, args.Looping, Now});
        });
        manager.SoundPlayed2D.Subscribe([this, name](wembric::SoundManager*, const wembric::SoundManager::SoundPlayed2DEventArgs& args) {
            Played.push_back({name, args.File, true, args.X, args.Y, args.Pitch, args.Looping, Now});
        });
    }

    // Every sound the game ships, by its recipe's name, as a short silent WAV under its ".ogg" name.
    void WriteShippedSounds() {
        fs::path recipes = fs::path(__FILE__).parent_path() / ".." / ".." / "assets" / "sounds";
        ASSERT_TRUE(fs::is_directory(recipes)) << recipes;
        for (const auto& entry : fs::recursive_directory_iterator(recipes)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            fs::path name = fs::relative(entry.path(), recipes).replace_extension(".ogg");
            folder_->WriteSound(name.string());
        }
    }

    static void WritePack() {
        std::ofstream(fs::path("pack.lng"), std::ios::binary) << R"({"Culture":"en",
            "SkillSlotSelectCanceled":"selection cancelled",
            "SkillSlotSelected":"selected %1",
            "SkillSlotRecharging":"recharging %1",
            "SkillsShadowStrikeName":"shadow strike",
            "SkillsBallLeapName":"ball leap",
            "SkillsMagnetismName":"magnetism",
            "SkillsImmaterialityName":"immateriality",
            "SkillsSuperElasticityName":"super elasticity",
            "GameTimeToEnd":"%1 seconds left",
            "GamePoints":"%1 points",
            "GameRewardAvailableDialog":"a reward can be claimed",
            "GamePracticeInstantSkillRecharge":"skills recharged"})";
    }

    std::optional<wembric::testing::OfflineSoundFolder> folder_;
    uint64_t renderedFrames_ = 0;
};

}  // namespace vantorel::testing
