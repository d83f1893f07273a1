// The SDL2 sound device, run on SDL's dummy driver (which plays nothing at the real rate), so the
// test needs no sound card: the device pulls float stereo from the callback until it is closed.
#include "framework/platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace wembric::platform {
namespace {

TEST(AudioDevice, PullsFramesUntilClosed) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::atomic<int> calls{0};
    std::atomic<int> lastFrames{0};
    auto device = OpenAudioDevice(48000, 512, [&](float* out, int frames) {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
        lastFrames = frames;
        ++calls;
    });
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->SampleRate(), 48000);
    EXPECT_EQ(device->BufferFrames(), 512);
    EXPECT_EQ(calls, 0);  // nothing is pulled before Start

    device->Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(calls, 3);
    EXPECT_EQ(lastFrames, 512);

    device.reset();
    int afterClose = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, afterClose);
}

}  // namespace
}  // namespace wembric::platform
