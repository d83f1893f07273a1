// Shared set-up of the tests that play sound, speak and step frames: short WAV files under any sound
// name, an Offline engine reading them unencrypted from a fresh temporary folder (made the current
// directory when the test stands for the program's own folder), records of what a sound manager
// plays, a clean keyboard and culture, and a game on the fake window layer stepped frame by frame.
// Each test folder keeps its own texts, themes and game objects on top of these.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "framework/core/Game.h"
#include "framework/input/WbKeys.h"

namespace wembric {
class SoundManager;
}  // namespace wembric

namespace wembric::testing {

// Writes a quiet 16-bit mono 48 kHz WAV file of `milliseconds`, making its folders. The engine
// knows a sound by its content, so the file may carry any sound name ("Menu/Click.ogg").
void WriteTestWav(const std::filesystem::path& path, int milliseconds = 10);

// While it lives, sounds play on an Offline engine (it renders into memory) and are read
// unencrypted from `Sounds`, a sub-folder of a fresh temporary folder "<prefix>XXXXXX". With
// `enter`, the temporary folder is the current directory meanwhile. At the end the engine is reset,
// the previous directory restored and the folder removed with all it holds.
class OfflineSoundFolder {
public:
    explicit OfflineSoundFolder(const std::string& prefix, const std::filesystem::path& sounds = {},
                                bool enter = false);
    ~OfflineSoundFolder();
    OfflineSoundFolder(const OfflineSoundFolder&) = delete;
    OfflineSoundFolder& operator=(const OfflineSoundFolder&) = delete;

    // Writes a quiet WAV file under the sounds folder, by the name the game plays it by.
    void WriteSound(const std::string& name, int milliseconds = 10) const;

    const std::filesystem::path Folder;
    const std::filesystem::path Sounds;

private:
    std::filesystem::path previous_;
};

// From now on, the file of every sound the manager plays plainly is appended to `files`.
void RecordPlays(SoundManager& manager, std::vector<std::string>& files);
// The same for plays that must be centred, at normal pitch and volume, from the start and not
// looping; any other play fails the test.
void RecordPlainPlays(SoundManager& manager, std::vector<std::string>& files);

// The keyboard cleared and the user-interface culture English, at the start and at the end.
class CleanInputScope {
public:
    CleanInputScope();
    ~CleanInputScope();
    CleanInputScope(const CleanInputScope&) = delete;
    CleanInputScope& operator=(const CleanInputScope&) = delete;
};

// A game that only updates its top screen; it needs the fake window layer (FakeWindowSystemScope).
class SteppedGame : public Game {
public:
    void Initialize() override {}
    void Update(float ms) override { Screens.UpdateTop(ms); }
};

// One frame of the run loop without its pacing: window events, frame-delta timers, the game's
// update, the key roll-over.
void StepFrame(Game& game, float ms);
// Presses a key with modifiers held around it and releases it over the three frames a real press
// takes: the key acts in the second. `frame` steps one frame.
void TapKey(FakeWindowSystem& windows, WbKeys key, const std::vector<WbKeys>& modifiers,
            const std::function<void()>& frame);

}  // namespace wembric::testing
