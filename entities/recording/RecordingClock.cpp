/*
 * Implements the stopwatch by keeping the time counted in earlier runs and, while running, the
 * source reading at the last start. Elapsed time is that count plus the span since the start.
 * Every public method takes the mutex; ElapsedNanoseconds takes none and relies on its caller
 * holding it.
 */
#include "entities/recording/RecordingClock.h"

#include <chrono>
#include <utility>

namespace wembric {

namespace {

uint64_t SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

// An empty Source is replaced by the steady clock, so source_ always holds a callable.
RecordingClock::RecordingClock(Source source) : source_(source ? std::move(source) : Source(&SteadyNanoseconds)) {}

void RecordingClock::Reset() {
    std::lock_guard guard(lock_);
    running_ = false;
    // Reset also stops a running clock, so the next Start begins a fresh count from 0.
    counted_ = 0;
}

void RecordingClock::Start() {
    std::lock_guard guard(lock_);
    if (running_) return;
    startedAt_ = source_();
    running_ = true;
}

void RecordingClock::Stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    // The span of this run is folded into counted_, so a later Start takes a new reading and adds
    // onto it.
    counted_ = ElapsedNanoseconds();
    running_ = false;
}

bool RecordingClock::IsRunning() const {
    std::lock_guard guard(lock_);
    return running_;
}

int64_t RecordingClock::ElapsedMilliseconds() const {
    std::lock_guard guard(lock_);
    // Integer division truncates: 1999999 ns gives 1 ms.
    return static_cast<int64_t>(ElapsedNanoseconds() / 1'000'000);
}

uint64_t RecordingClock::ElapsedNanoseconds() const {
    if (!running_) return counted_;
    uint64_t now = source_();
    // A source that steps backwards adds nothing rather than a huge unsigned span.
    return counted_ + (now > startedAt_ ? now - startedAt_ : 0);
}

}  // namespace wembric
