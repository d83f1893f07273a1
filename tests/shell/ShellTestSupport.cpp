#include "ShellTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include "VantorelSettings.h"
#include "entities/notation/NumberNotation.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/themes/ThemePool.h"
#include "framework/core/Culture.h"
#include "framework/core/Timers.h"
#include "framework/core/Utils.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/forms/AudioForm.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/menus/MenuScreen.h"
#include "framework/platform/Process.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/storage/DataStorage.h"

namespace vantorel::testing {

namespace {

namespace fs = std::filesystem;

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// 10 ms of quiet 16-bit mono PCM; the engine knows it by its content, whatever the name says.
void WriteWav(const fs::path& path) {
    const uint32_t frames = 480;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    PutLe(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, 48000, 4);
    PutLe(out, 96000, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) PutLe(out, 1000, 2);
}

void WriteThemeFile(const fs::path& path) {
    std::string json = wembric::AudioFormTheme().ToString();
    std::string password = settings::ThemePassword;
    auto bytes = wembric::EncryptionProvider::Encrypt(std::vector<uint8_t>(json.begin(), json.end()),
                                                      std::vector<uint8_t>(password.begin(), password.end()));
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

constexpr const char* MenuTexts =
    R"("OptionsScreenCloseButton":"Close","LearnSoundsTitle":"Learn sounds","LearnSoundsTitleWithHint":"Learn sounds, hint",)"
    R"("BallLoopSelectionMenuTitle":"Ball loop","BallLoopSelectionMenuTitleWithHint":"Ball loop, hint",)"
    R"("BallLoopSelectionMenuSound":"Sound %1","LearnSoundsForceFull":"Force full","LearnSoundsPerfectHit":"Perfect hit",)"
    R"("LearnSoundsCeilBounce":"Ceiling bounce","LearnSoundsObjectHit":"Object hit",)"
    R"("LearnSoundsObjectDestroy":"Object destroyed","LearnSoundsFineStanding":"Fine for standing",)"
    R"("LearnSoundsFineSwinging":"Fine for swinging","LearnSoundsScoresUnderNeg500":"Points under -500",)"
    R"("LearnSoundsBatHitSuccess":"Bat hit")";

}  // namespace

void ShellTest::SetUp() {
    wembric::Keyboard::Reset();
    wembric::Culture::SetCurrentUICulture("en");
    std::string pattern = (fs::temp_directory_path() / "vantorel-shell-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    PreviousFolder = fs::current_path();
    PreviousRuntimeFolder = wembric::platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
    fs::current_path(Folder);
    fs::create_directories(Folder / "run");
    wembric::platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", (Folder / "run").string());

    WriteLanguage("english", std::string(R"({"Culture":"en",)") + MenuTexts + R"(,")" + EnglishOnlyKey +
                                 R"(":"only in English"})");
    WriteLanguage("czech", R"({"Culture":"cs","OptionsScreenCloseButton":"Zavrit"})");
    WriteLanguage("russian", R"({"Culture":"ru","OptionsScreenCloseButton":"Zakryt"})");
    WriteLanguage("plain", R"({"OptionsScreenCloseButton":"Close plain"})");
    WriteThemeFile(Folder / "data/themes/default.wth");
    for (const char* sound : {"Menu/Click.ogg", "Menu/Enter.ogg", "Menu/Edge.ogg", "Menu/Logo.ogg"}) WriteSound(sound);

    wembric::Sound::ResetForTests();
    wembric::Sound::InitializeSystem(wembric::engine::OutputKind::Offline);
    wembric::Sound::LoadOptions.BasePath = "data/sounds/";
    wembric::Sound::LoadOptions.Encrypted = false;
    Speech = std::make_unique<wembric::RecordingSpeechScope>();
}

void ShellTest::TearDown() {
    StopGame();
    Speech.reset();
    wembric::Sound::ResetForTests();
    wembric::Keyboard::Reset();
    wembric::Culture::SetCurrentUICulture("en");
    wembric::Utils::ResetForTests();
    fs::current_path(PreviousFolder);
    if (PreviousRuntimeFolder) {
        wembric::platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", *PreviousRuntimeFolder);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(Folder);
}

void ShellTest::StartGame() {
    TheGame = std::make_unique<Game1>();
    TheGame->Initialize();
    Globals::Game = TheGame.get();
}

void ShellTest::StopGame() {
    wembric::SoundManagerRecorderRegistry::ResetForTests();
    DataStorage::ResetForTests();
    TheGame.reset();
    Game1::InstanceLock.reset();
    Globals::ResetForTests();
    wembric::MenuScreen::SetDefaultSoundManager(nullptr);
    wembric::AudioForm::DefaultSoundManager.reset();
    wembric::ThemePool::Reset();
    wembric::LanguagePack::Reset();
    wembric::NumberNotation::Reset();
    GameMode::Current = nullptr;
    Played.clear();
}

void ShellTest::Frame(float ms) {
    TheGame->Window->PollEvents();
    wembric::DeltaBasedTimerContract::UpdateAll(ms);
    TheGame->Update(ms);
    wembric::Keyboard::Update();
}

void ShellTest::Tap(wembric::WbKeys key) {
    Windows->PushKey(static_cast<int>(key), true);
    Frame();
    Frame();
    Windows->PushKey(static_cast<int>(key), false);
    Frame();
}

void ShellTest::RecordMenuSounds() {
    Globals::MenuSounds()->SoundPlayed.Subscribe(
        [this](wembric::SoundManager*, const wembric::SoundManager::SoundPlayedEventArgs& played) {
            Played.push_back(played.File);
        });
}

std::vector<std::string> ShellTest::TakeTexts() {
    auto texts = Speech->Texts();
    Speech->Clear();
    return texts;
}

std::vector<std::string> ShellTest::TakePlayed() { return std::exchange(Played, {}); }

void ShellTest::WriteLanguage(const std::string& name, const std::string& json) {
    fs::create_directories(Folder / "data/languages");
    std::ofstream(Folder / "data/languages" / (name + ".lng"), std::ios::trunc) << json;
}

void ShellTest::WriteSound(const std::string& name) { WriteWav(Folder / "data/sounds" / name); }

}  // namespace vantorel::testing
