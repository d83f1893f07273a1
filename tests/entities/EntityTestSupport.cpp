/*
 * Gives each entity test a temporary folder with three short WAV sounds, a default sound manager
 * that records every play into Played, a recording speech back end and a stepped game, and
 * releases them in TearDown. The Take methods hand back what was recorded and empty it, so each
 * assertion sees only what happened since the previous call.
 */
#include "EntityTestSupport.h"

#include <fstream>
#include <utility>

#include "framework/forms/AudioForm.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"

namespace wembric::testing {

void EntityTest::SetUp() {
    sounds_.emplace("wembric-entities-");
    Folder = sounds_->Folder;
    for (const char* name : {"Click.wav", "Move.wav", "Tree.wav"}) sounds_->WriteSound(name);
    // The manager is replaced before RecordPlays hooks it, so every play any form makes during the
    // test lands in Played.
    AudioForm::DefaultSoundManager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    RecordPlays(*AudioForm::DefaultSoundManager, Played);
    Speech = std::make_unique<RecordingSpeechScope>();
    TheGame = std::make_unique<SteppedGame>();
}

void EntityTest::TearDown() {
    // TearDown releases in the reverse of SetUp's order: the game first, then the speech scope and
    // sound manager it was built over.
    TheGame.reset();
    LanguagePack::Reset();
    Speech.reset();
    AudioForm::DefaultSoundManager.reset();
    sounds_.reset();
}

void EntityTest::Frame(float ms) { StepFrame(*TheGame, ms); }

void EntityTest::Down(WbKeys key, bool repeat) { Windows->PushKey(static_cast<int>(key), true, repeat); }

void EntityTest::Up(WbKeys key) { Windows->PushKey(static_cast<int>(key), false); }

void EntityTest::Tap(WbKeys key, const std::vector<WbKeys>& modifiers) {
    TapKey(*Windows, key, modifiers, [this] { Frame(); });
}

void EntityTest::LoadLanguage(const std::string& json) {
    std::filesystem::path pack = Folder / "test.lng";
    // The temporary stream is closed, and its text flushed, at the end of this statement, before
    // Load reads the file.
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

// Returns the recorded plays and leaves Played empty in one step.
std::vector<std::string> EntityTest::TakePlayed() { return std::exchange(Played, {}); }

std::shared_ptr<AudioFormTheme> EntityTest::DefaultOnlyTheme() {
    auto theme = std::make_shared<AudioFormTheme>();
    theme->ElementClickSounds = {{"Default", "Click.wav"}};
    theme->ListMoveSounds = {{"Default", "Move.wav"}};
    theme->TreeIndexChangeSounds = {{"Default", "Tree.wav"}};
    return theme;
}

}  // namespace wembric::testing
