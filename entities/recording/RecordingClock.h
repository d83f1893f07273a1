// RecordingClock: the pausable stopwatch of a recording. Its elapsed whole milliseconds are the
// time of every recorded line; time while it is stopped does not count. The main thread starts and
// stops it while a save on a worker thread reads it, so every call takes its small lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace wembric {

class RecordingClock {
public:
    // Monotonic nanoseconds.
    using Source = std::function<uint64_t()>;

    // Reads the given source; the steady clock when it is empty. The clock starts stopped at 0.
    explicit RecordingClock(Source source = {});

    // Back to 0, stopped.
    void Reset();
    // Starts or continues counting; nothing when running.
    void Start();
    // Stops counting, keeping the time so far; nothing when stopped.
    void Stop();
    bool IsRunning() const;
    // Elapsed time in whole milliseconds, truncated.
    int64_t ElapsedMilliseconds() const;

private:
    uint64_t ElapsedNanoseconds() const;

    Source source_;
    mutable std::mutex lock_;
    bool running_ = false;
    uint64_t startedAt_ = 0;
    uint64_t counted_ = 0;
};

}  // namespace wembric
