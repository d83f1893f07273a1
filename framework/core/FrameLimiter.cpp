#include "framework/core/FrameLimiter.h"

#include "framework/platform/WindowSystem.h"

namespace wembric {

// At 60 frames per second, 1000/60 ms is 16,666,666.67 ns, which is truncated to 16,666,666.
FrameLimiter::FrameLimiter(uint32_t framesPerSecond)
    : frameLength_(static_cast<uint64_t>(1000.0 / framesPerSecond * 1000000.0)) {}

float FrameLimiter::Delta(uint64_t frameStart) const {
    uint64_t span = frameStart - previousStart_;
    return static_cast<float>(static_cast<double>(span)) / 1000000.0f;
}

void FrameLimiter::FinishFrame(platform::WindowSystem& clock, uint64_t frameStart) {
    uint64_t took = clock.GetTicksNS() - frameStart;
    if (took < frameLength_) {
        // For example, a frame that took 6,666,666 ns gets a sleep of 10,000,000, and an earlier
        // oversleep of 200,000 ns cuts that to 9,800,000. A frame that ran long does not sleep at
        // all and keeps the old oversleep.
        uint64_t sleep = frameLength_ - took;
        if (oversleep_ < sleep) sleep -= oversleep_;
        uint64_t before = clock.GetTicksNS();
        clock.DelayNS(sleep);
        oversleep_ = clock.GetTicksNS() - before - sleep;
    }
    previousStart_ = frameStart;
}

}  // namespace wembric
