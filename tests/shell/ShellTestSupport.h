// Shared set-up of the shell tests: a temporary program folder made the current directory, with
// four language packs, the "default" theme encrypted under the theme password and short WAV sounds
// under the sound names the menus play; a private runtime folder for the single-instance lock;
// the fake window layer; an Offline audio engine; and speech recorded by a test back end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "ScopedEnvironment.h"
#include "framework/input/WbKeys.h"
#include "framework/speech/RecordingScreenReader.h"
#include "shell/Game1.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace vantorel::testing {

class ShellTest : public ::testing::Test {
protected:
    // Texts found only in the English pack, to tell whether it is loaded as the fallback.
    static constexpr const char* EnglishOnlyKey = "EnglishOnly";

    void SetUp() override;
    void TearDown() override;

    // A new game object, initialised as the start-up does, and made Globals::Game.
    void StartGame();
    // Drops the game object and everything its start loaded, as a process end would.
    void StopGame();

    // One frame: window events, frame-delta timers, the game's update, the key roll-over.
    void Frame(float ms = 10);
    // Presses and releases a key over the frames a real press takes.
    void Tap(wembric::WbKeys key);
    // Records every sound the menu sound manager plays from now on.
    void RecordMenuSounds();

    // Texts spoken since the last call, and forgets them.
    std::vector<std::string> TakeTexts();
    // Sounds played on the menu sounds since the last call, and forgets them.
    std::vector<std::string> TakePlayed();

    // Writes "data/languages/<name>.lng".
    void WriteLanguage(const std::string& name, const std::string& json);
    // Writes a short WAV file under "data/sounds/".
    void WriteSound(const std::string& name);

    wembric::testing::FakeWindowSystemScope Windows;
    std::unique_ptr<wembric::RecordingSpeechScope> Speech;
    std::unique_ptr<Game1> TheGame;
    std::vector<std::string> Played;
    std::filesystem::path Folder;
    // The runtime folder ("run"), the home folder ("home") and the temporary folder ("tmp") of the
    // game, all in the test's folder: no place the game's lock may take is the machine's own.
    std::optional<wembric::testing::ScopedEnvironment> Environment;

private:
    wembric::testing::CleanInputScope input_;
    std::optional<wembric::testing::OfflineSoundFolder> sounds_;
};

}  // namespace vantorel::testing
