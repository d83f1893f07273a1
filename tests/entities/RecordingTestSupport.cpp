/*
 * Implements the shared recording fixture: set-up writes two test sounds, and tear-down resets the
 * recorder registry before the entity game goes away. The helpers write and read compressed
 * recordings, give players timing on the manual clock, and poll player state every millisecond for
 * at most 10 s.
 */
#include "RecordingTestSupport.h"

#include <filesystem>
#include <fstream>

#include "entities/recording/RecordingFormat.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"

namespace wembric::testing {

void RecordingTest::SetUp() {
    EntityTest::SetUp();
    // Writes the 2 s and 1 s sounds the recordings play.
    WriteTestWav(PathOf("Loop.wav"), 2000);
    WriteTestWav(PathOf("Hit.wav"), 1000);
}

void RecordingTest::TearDown() {
    // The registry is reset before the base tear-down, while the entity game still exists.
    SoundManagerRecorderRegistry::ResetForTests();
    EntityTest::TearDown();
}

std::string RecordingTest::PathOf(const std::string& name) const { return (Folder / name).string(); }

void RecordingTest::WriteRecording(const std::string& path, const std::string& text) const {
    auto bytes = RecordingFormat::Compress(text);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string RecordingTest::ReadRecording(const std::string& path) { return RecordingFormat::DecompressFile(path); }

RecordingPlayer::Timing RecordingTest::PlayerTiming() const {
    // The sleep ignores the requested length and waits 1 ms, so playback moves only as the manual
    // clock moves.
    return {Clock.Source(), [](int32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }};
}

bool RecordingTest::WaitFor(const std::function<bool()>& condition) {
    // The condition is checked before the time limit, so a condition that already holds returns
    // true at once.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RecordingTest::PauseAndWait(RecordingPlayer& player) {
    player.Pause();
    ASSERT_TRUE(WaitFor([&] { return player.IsPaused(); }));
}

void RecordingTest::ResumeAndWait(RecordingPlayer& player) {
    player.Resume();
    ASSERT_TRUE(WaitFor([&] { return !player.IsPaused(); }));
}

void RecordingTest::PlayTo(RecordingPlayer& player, int64_t ms) {
    // Position counts 10000 units per millisecond, so the clock moves only the rest of the way; at
    // 500 ms, PlayTo 1500 moves it 1000 ms.
    int64_t ahead = ms - player.Position() / 10000;
    Clock.AdvanceMilliseconds(ahead);
    ASSERT_TRUE(WaitFor([&] { return player.Position() / 10000 >= ms; })) << "position " << player.Position();
}

void RecordingTest::StopAndWait(RecordingPlayer& player) {
    // Stop is only a request, so this waits for the thread to report that playback ended.
    player.Stop();
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
}

}  // namespace wembric::testing
