// Shared set-up of the recording tests: the entity test game (Offline audio engine, a temporary
// sound folder, frames stepped by hand) with two longer sounds, a clock the test steps, recordings
// written and read as text, and waits for the playback thread with a time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "EntityTestSupport.h"
#include "entities/recording/RecordingClock.h"
#include "entities/recording/RecordingPlayer.h"

namespace wembric::testing {

// Monotonic nanoseconds that move only when the test says; shared, so a playback thread that
// outlives its player still reads live memory.
class ManualClock {
public:
    void SetMilliseconds(int64_t ms) { nanoseconds_->store(Base + static_cast<uint64_t>(ms) * 1'000'000); }
    void AdvanceMilliseconds(int64_t ms) { nanoseconds_->fetch_add(static_cast<uint64_t>(ms) * 1'000'000); }
    RecordingClock::Source Source() const {
        return [value = nanoseconds_] { return value->load(); };
    }

private:
    // Far from 0, so nothing depends on a clock that starts at 0.
    static constexpr uint64_t Base = 7'000'000'000'000;
    std::shared_ptr<std::atomic<uint64_t>> nanoseconds_ = std::make_shared<std::atomic<uint64_t>>(Base);
};

class RecordingTest : public EntityTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "Loop.wav" (2 s) and "Hit.wav" (1 s) are in the sound folder besides the entity sounds.
    std::string PathOf(const std::string& name) const;
    // Compresses the text as a recording file.
    void WriteRecording(const std::string& path, const std::string& text) const;
    // The decompressed text of a recording file.
    static std::string ReadRecording(const std::string& path);
    // Timing of a player on the test's clock; cycles sleep 1 ms whatever they ask.
    RecordingPlayer::Timing PlayerTiming() const;

    // Waits (at most 10 s) until the condition holds.
    static bool WaitFor(const std::function<bool()>& condition);
    // Pause and resume requests, waited for.
    static void PauseAndWait(RecordingPlayer& player);
    static void ResumeAndWait(RecordingPlayer& player);
    // Moves the test clock and waits until playback has reached that position (in ms from the
    // start of the recording).
    void PlayTo(RecordingPlayer& player, int64_t ms);
    // Stops a playing player and waits until its thread has finished.
    static void StopAndWait(RecordingPlayer& player);

    ManualClock Clock;
};

}  // namespace wembric::testing
