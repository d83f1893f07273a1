// Frame-delta timers, which add up the deltas of the run loop, and the wall-clock timer.
#pragma once

#include <chrono>
#include <cstdint>

namespace wembric {

// Base of every frame-driven timer. Each instance (copies and moves included) is registered in a
// process-wide list that never owns it; a destroyed timer is dropped from the list.
class DeltaBasedTimerContract {
public:
    DeltaBasedTimerContract();
    DeltaBasedTimerContract(const DeltaBasedTimerContract&);
    DeltaBasedTimerContract& operator=(const DeltaBasedTimerContract&) = default;
    virtual ~DeltaBasedTimerContract();

    virtual void Update(float ms) = 0;

    // Updates every live timer in registration order; called by the run loop once a frame.
    static void UpdateAll(float ms);
    // Number of entries in the registry, dead ones not yet swept included (tests).
    static std::size_t RegisteredCount();
};

class DeltaBasedTimer : public DeltaBasedTimerContract {
public:
    float ElapsedMilliseconds = 0;
    bool Paused = false;

    void Update(float ms) override;
    void Restart();
    // The elapsed time truncated to whole milliseconds, as step pacing compares it.
    int32_t WholeMilliseconds() const { return static_cast<int32_t>(ElapsedMilliseconds); }
};

// A stopwatch on the UTC wall clock.
class DateBasedTimer {
public:
    using Clock = std::chrono::system_clock;

    int32_t Offset = 0;
    bool Paused = false;
    Clock::time_point Start;
    Clock::time_point PausedAt;

    DateBasedTimer();
    // Elapsed whole milliseconds less the offset, saturated to the 32-bit range.
    int32_t ElapsedMilliseconds() const;
    void Restart();
};

}  // namespace wembric
