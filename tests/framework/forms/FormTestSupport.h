// Shared set-up of the form tests: an Offline audio engine with a folder of short WAV sounds, a
// default sound manager whose plays are recorded, speech recorded by a test back end, and keys
// pressed by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/forms/AudioForm.h"
#include "framework/input/WbKeys.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/RecordingScreenReader.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace wembric::testing {

struct PlayedSound {
    std::string File;
    float Pan;

    bool operator==(const PlayedSound&) const = default;
};

// The sounds of the test theme, each written into the sounds folder.
extern const std::vector<std::string> ThemeSounds;

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a frame in which exactly these keys are down and newly pressed.
    static void Press(const std::vector<WbKeys>& keys);
    // The theme the tests give their forms: a click, move, switch and tree sound for "Default",
    // checkbox sounds, a panned slider sound and a few named entries.
    static std::shared_ptr<AudioFormTheme> TestTheme();
    // Sounds played since the last call, and forgets them.
    std::vector<PlayedSound> TakePlayed();
    // Texts spoken since the last call, and forgets them.
    std::vector<SpokenText> TakeSpoken();

    std::unique_ptr<RecordingSpeechScope> Speech;
    std::vector<PlayedSound> Played;
    std::filesystem::path Folder;

private:
    CleanInputScope input_;
    std::optional<OfflineSoundFolder> sounds_;
};

}  // namespace wembric::testing
