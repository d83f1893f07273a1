/*
 * Sets up sound tests. WriteTestWav writes a plain PCM WAV, OfflineSoundFolder gives an Offline
 * engine a fresh folder to read such files from and tears both down at its end, the Record helpers
 * collect what a SoundManager plays, and StepFrame and TapKey drive a game one frame at a time
 * over the fake window layer.
 */
#include "tests/support/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "framework/core/Culture.h"
#include "framework/core/Timers.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"

namespace wembric::testing {

namespace fs = std::filesystem;

namespace {

void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    // Writes the lowest byte first, as the WAV header and samples need.
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

fs::path MakeTemporaryFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, which is why the
    // pattern must be a writable buffer.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot make a temporary folder " + pattern);
    return pattern;
}

}  // namespace

void WriteTestWav(const fs::path& path, int milliseconds) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // At 48000 frames a second a millisecond is 48 frames of 2 bytes each: 10 ms gives 480 frames,
    // 960 data bytes and a RIFF size of 996.
    const auto frames = static_cast<uint32_t>(48 * milliseconds);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 48000, 4);
    PutLittleEndian(out, 96000, 4);
    PutLittleEndian(out, 2, 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, frames * 2, 4);
    // A quiet 500 Hz ramp: audible in a rendering, far from clipping.
    for (uint32_t i = 0; i < frames; ++i) PutLittleEndian(out, (i % 96) * 30, 2);
}

OfflineSoundFolder::OfflineSoundFolder(const std::string& prefix, const fs::path& sounds, bool enter)
    : Folder(MakeTemporaryFolder(prefix)), Sounds(Folder / sounds) {
    fs::create_directories(Sounds);
    if (enter) {
        previous_ = fs::current_path();
        fs::current_path(Folder);
    }
    // Resets before starting the Offline engine, the same reset the destructor does at the end.
    Sound::ResetForTests();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    Sound::LoadOptions.BasePath = Sounds.string();
    Sound::LoadOptions.Encrypted = false;
}

OfflineSoundFolder::~OfflineSoundFolder() {
    Sound::ResetForTests();
    // The previous directory is restored before the folder is removed, and the error_code keeps a
    // failed removal from throwing out of the destructor.
    if (!previous_.empty()) fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
}

void OfflineSoundFolder::WriteSound(const std::string& name, int milliseconds) const {
    WriteTestWav(Sounds / name, milliseconds);
}

void RecordPlays(SoundManager& manager, std::vector<std::string>& files) {
    // The lambda keeps a reference to files, which must outlive the subscription.
    manager.SoundPlayed.Subscribe(
        [&files](SoundManager*, const SoundManager::SoundPlayedEventArgs& played) { files.push_back(played.File); });
}

void RecordPlainPlays(SoundManager& manager, std::vector<std::string>& files) {
    manager.SoundPlayed.Subscribe([&files](SoundManager*, const SoundManager::SoundPlayedEventArgs& played) {
        EXPECT_FALSE(played.Looping);
        EXPECT_EQ(played.Pan, 0);
        EXPECT_EQ(played.Pitch, 100);
        EXPECT_EQ(played.Volume, 100);
        EXPECT_EQ(played.Offset, 0);
        files.push_back(played.File);
    });
}

CleanInputScope::CleanInputScope() {
    Keyboard::Reset();
    Culture::SetCurrentUICulture("en");
}

CleanInputScope::~CleanInputScope() {
    Keyboard::Reset();
    Culture::SetCurrentUICulture("en");
}

void StepFrame(Game& game, float ms) {
    // Events are polled first so the game reads this frame's keys; Keyboard::Update runs last,
    // rolling the key state over after the game has acted on it.
    game.Window->PollEvents();
    DeltaBasedTimerContract::UpdateAll(ms);
    game.Update(ms);
    Keyboard::Update();
}

void TapKey(FakeWindowSystem& windows, WbKeys key, const std::vector<WbKeys>& modifiers,
            const std::function<void()>& frame) {
    // Events are only queued here, and each frame's PollEvents applies them. Modifiers go down
    // before the key and up after it, so they are held over every frame the key is.
    for (WbKeys modifier : modifiers) windows.PushKey(static_cast<int>(modifier), true);
    windows.PushKey(static_cast<int>(key), true);
    frame();
    frame();
    windows.PushKey(static_cast<int>(key), false);
    for (WbKeys modifier : modifiers) windows.PushKey(static_cast<int>(modifier), false);
    frame();
}

}  // namespace wembric::testing
