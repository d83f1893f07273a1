/*
 * Sets up each form test with a folder of the theme sounds, a fresh default sound manager whose
 * plays are appended to Played, and a recording speech scope. Tests then drive frames with Press
 * and drain what was heard with TakePlayed and TakeSpoken. TearDown releases these in the reverse
 * order of SetUp.
 */
#include "FormTestSupport.h"

#include <utility>

#include "framework/input/Keyboard.h"
#include "framework/sound/Sound.h"

namespace wembric::testing {

const std::vector<std::string> ThemeSounds = {"Click.wav", "Move.wav", "Off.wav",  "On.wav",
                                              "Slide.wav", "Tab.wav",  "Tree.wav", "Special.wav"};

void FormTest::SetUp() {
    // The folder has to exist before Folder is read and the theme sounds are written into it.
    sounds_.emplace("wembric-forms-");
    Folder = sounds_->Folder;
    for (const auto& name : ThemeSounds) sounds_->WriteSound(name);
    // A new manager is made for every test so no earlier subscription survives. Its handler
    // captures this, so TearDown resets the manager.
    AudioForm::DefaultSoundManager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    AudioForm::DefaultSoundManager->SoundPlayed.Subscribe(
        [this](SoundManager*, const SoundManager::SoundPlayedEventArgs& played) {
            Played.push_back({played.File, played.Pan});
        });
    Speech = std::make_unique<RecordingSpeechScope>();
}

void FormTest::TearDown() {
    Speech.reset();
    AudioForm::DefaultSoundManager.reset();
    sounds_.reset();
}

void FormTest::Press(const std::vector<WbKeys>& keys) {
    // Clearing PreviousState makes each listed key count as newly pressed in this frame, and
    // clearing RepeatedKeys drops repeats from earlier frames. An empty list gives a frame with no
    // key down.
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

// exchange hands back the collected sounds and leaves Played empty in one step.
std::vector<PlayedSound> FormTest::TakePlayed() { return std::exchange(Played, {}); }

std::vector<SpokenText> FormTest::TakeSpoken() {
    // auto takes a copy, so the returned texts outlive the Clear below.
    auto spoken = Speech->Spoken();
    Speech->Clear();
    return spoken;
}

}  // namespace wembric::testing
