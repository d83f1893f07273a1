// Shared set-up of the entity tests: a game on the fake window layer whose frames a test steps by
// hand (events, timers, the top screen, the key roll-over), an Offline audio engine with a folder
// of short WAV sounds for the theme, a default sound manager whose plays are recorded, and speech
// recorded by a test back end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/input/WbKeys.h"
#include "framework/speech/RecordingScreenReader.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace wembric::testing {

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: window events, frame-delta timers, the top screen, the key roll-over.
    void Frame(float ms = 10);
    // A key goes down (a repeat when asked) or up; it acts in the frame after the next Frame.
    void Down(WbKeys key, bool repeat = false);
    void Up(WbKeys key);
    // Presses and releases a key, modifiers held around it, over the frames a real press takes.
    void Tap(WbKeys key, const std::vector<WbKeys>& modifiers = {});
    // Writes a language pack of these texts and makes it the current pack.
    void LoadLanguage(const std::string& json);

    // Texts spoken since the last call, and forgets them.
    std::vector<std::string> TakeTexts();
    std::vector<SpokenText> TakeSpoken();
    // Sounds played since the last call, and forgets them.
    std::vector<std::string> TakePlayed();

    // Click, move and tree sounds under "Default" only.
    static std::shared_ptr<AudioFormTheme> DefaultOnlyTheme();

    FakeWindowSystemScope Windows;
    std::unique_ptr<SteppedGame> TheGame;
    std::unique_ptr<RecordingSpeechScope> Speech;
    std::vector<std::string> Played;
    std::filesystem::path Folder;

private:
    CleanInputScope input_;
    std::optional<OfflineSoundFolder> sounds_;
};

}  // namespace wembric::testing
