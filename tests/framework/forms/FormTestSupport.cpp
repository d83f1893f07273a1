#include "FormTestSupport.h"

#include <cstdlib>
#include <fstream>

#include "framework/core/Culture.h"
#include "framework/input/Keyboard.h"
#include "framework/sound/Sound.h"

namespace wembric::testing {

const std::vector<std::string> ThemeSounds = {"Click.wav", "Move.wav", "Off.wav",  "On.wav",
                                              "Slide.wav", "Tab.wav",  "Tree.wav", "Special.wav"};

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

void FormTest::SetUp() {
    Sound::ResetForTests();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    std::string pattern = (std::filesystem::temp_directory_path() / "wembric-forms-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    for (const auto& name : ThemeSounds) WriteWav(Folder / name);
    Sound::LoadOptions.BasePath = Folder.string();
    Sound::LoadOptions.Encrypted = false;
    AudioForm::DefaultSoundManager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    AudioForm::DefaultSoundManager->SoundPlayed.Subscribe(
        [this](SoundManager*, const SoundManager::SoundPlayedEventArgs& played) {
            Played.push_back({played.File, played.Pan});
        });
    Speech = std::make_unique<RecordingSpeechScope>();
    Keyboard::Reset();
    Culture::SetCurrentUICulture("en");
}

void FormTest::TearDown() {
    Keyboard::Reset();
    Culture::SetCurrentUICulture("en");
    Speech.reset();
    AudioForm::DefaultSoundManager.reset();
    Sound::ResetForTests();
    std::filesystem::remove_all(Folder);
}

void FormTest::Press(const std::vector<WbKeys>& keys) {
    Keyboard::PreviousState.fill(false);
    Keyboard::CurrentState.fill(false);
    Keyboard::RepeatedKeys.fill(false);
    for (WbKeys key : keys) Keyboard::CurrentState[static_cast<size_t>(key)] = true;
}

std::shared_ptr<AudioFormTheme> FormTest::TestTheme() {
    auto theme = std::make_shared<AudioFormTheme>();
    theme->ElementClickSounds = {{"Default", "Click.wav"}, {"special", "Special.wav"}};
    theme->ListMoveSounds = {{"Default", "Move.wav"}};
    theme->CheckboxStateChangeSounds = {{"Default", {"Off.wav", "On.wav"}}, {"single", {"On.wav"}}};
    theme->SliderIndexChangeSounds = {{"Default", "Slide.wav"}};
    theme->SliderPanEnabledStates = {{"Default", true}, {"flat", false}};
    theme->TabSwitchSounds = {{"Default", "Tab.wav"}};
    theme->TreeIndexChangeSounds = {{"Default", "Tree.wav"}};
    return theme;
}

std::vector<PlayedSound> FormTest::TakePlayed() { return std::exchange(Played, {}); }

std::vector<SpokenText> FormTest::TakeSpoken() {
    auto spoken = Speech->Spoken();
    Speech->Clear();
    return spoken;
}

}  // namespace wembric::testing
