// The run loop's frame pacing on the window layer's nanosecond clock. The sleep that ends a frame
// is shortened by the previous sleep's oversleep when that is smaller than it; an early return of
// the delay wraps the unsigned oversleep, which turns compensation off for the next sleep.
#pragma once

#include <cstdint>

namespace wembric {

namespace platform {
class WindowSystem;
}

class FrameLimiter {
public:
    explicit FrameLimiter(uint32_t framesPerSecond);

    // Frame length L in nanoseconds.
    uint64_t FrameLength() const { return frameLength_; }
    uint64_t Oversleep() const { return oversleep_; }
    uint64_t PreviousFrameStart() const { return previousStart_; }

    // Milliseconds since the previous frame's start (since the clock's zero for the first frame).
    float Delta(uint64_t frameStart) const;
    // Sleeps out the rest of a frame that started at frameStart and makes it the previous frame.
    void FinishFrame(platform::WindowSystem& clock, uint64_t frameStart);

private:
    uint64_t frameLength_;
    uint64_t previousStart_ = 0;
    uint64_t oversleep_ = 0;
};

}  // namespace wembric
