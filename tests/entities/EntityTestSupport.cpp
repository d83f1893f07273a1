#include "EntityTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include "framework/core/Culture.h"
#include "framework/core/Timers.h"
#include "framework/forms/AudioForm.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"

namespace wembric::testing {

namespace {

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// 10 ms of quiet 16-bit mono PCM.
void WriteWav(const std::filesystem::path& path) {
    const uint32_t frames = 480;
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

}  // namespace

void EntityTest::SetUp() {
    Keyboard::Reset();
    Culture::SetCurrentUICulture("en");
    Sound::ResetForTests();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    std::string pattern = (std::filesystem::temp_directory_path() / "wembric-entities-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    for (const char* name : {"Click.wav", "Move.wav", "Tree.wav"}) WriteWav(Folder / name);
    Sound::LoadOptions.BasePath = Folder.string();
    Sound::LoadOptions.Encrypted = false;
    AudioForm::DefaultSoundManager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    AudioForm::DefaultSoundManager->SoundPlayed.Subscribe(
        [this](SoundManager*, const SoundManager::SoundPlayedEventArgs& played) { Played.push_back(played.File); });
    Speech = std::make_unique<RecordingSpeechScope>();
    TheGame = std::make_unique<SteppedGame>();
}

void EntityTest::TearDown() {
    TheGame.reset();
    Keyboard::Reset();
    LanguagePack::Reset();
    Culture::SetCurrentUICulture("en");
    Speech.reset();
    AudioForm::DefaultSoundManager.reset();
    Sound::ResetForTests();
    std::filesystem::remove_all(Folder);
}

void EntityTest::Frame(float ms) {
    TheGame->Window->PollEvents();
    DeltaBasedTimerContract::UpdateAll(ms);
    TheGame->Update(ms);
    Keyboard::Update();
}

void EntityTest::Down(WbKeys key, bool repeat) { Windows->PushKey(static_cast<int>(key), true, repeat); }

void EntityTest::Up(WbKeys key) { Windows->PushKey(static_cast<int>(key), false); }

void EntityTest::Tap(WbKeys key, const std::vector<WbKeys>& modifiers) {
    for (WbKeys modifier : modifiers) Down(modifier);
    Down(key);
    Frame();
    Frame();
    Up(key);
    for (WbKeys modifier : modifiers) Up(modifier);
    Frame();
}

void EntityTest::LoadLanguage(const std::string& json) {
    std::filesystem::path pack = Folder / "test.lng";
    std::ofstream(pack, std::ios::trunc) << json;
    LanguagePack::Load(pack.string());
}

std::vector<std::string> EntityTest::TakeTexts() {
    auto texts = Speech->Texts();
    Speech->Clear();
    return texts;
}

std::vector<SpokenText> EntityTest::TakeSpoken() {
    auto spoken = Speech->Spoken();
    Speech->Clear();
    return spoken;
}

std::vector<std::string> EntityTest::TakePlayed() { return std::exchange(Played, {}); }

std::shared_ptr<AudioFormTheme> EntityTest::DefaultOnlyTheme() {
    auto theme = std::make_shared<AudioFormTheme>();
    theme->ElementClickSounds = {{"Default", "Click.wav"}};
    theme->ListMoveSounds = {{"Default", "Move.wav"}};
    theme->TreeIndexChangeSounds = {{"Default", "Tree.wav"}};
    return theme;
}

}  // namespace wembric::testing
