// The outputs: the Null output's clock, the Device output mixed in the device's own thread a period
// at a time (decoded ahead of it, heard at once, whatever the caller's thread does), the fall back
// to Null when no device opens, the system's life, and calls from several threads at once.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "EngineFixtures.h"

namespace wembric::engine::testing {
namespace {

// A device that a test pulls by hand, as the sound card's thread would.
class FakeDevice : public platform::AudioDevice {
public:
    explicit FakeDevice(platform::AudioCallback callback, int frames = 512)
        : Callback(std::move(callback)), Frames(frames) {}
    int SampleRate() const override { return OutputRate; }
    int BufferFrames() const override { return Frames; }
    void Start() override { Started = true; }

    platform::AudioCallback Callback;
    int Frames;
    bool Started = false;
};

Stream OpenStream(System& system, Bytes bytes) {
    Stream stream;
    EXPECT_EQ(system.CreateStream(std::move(bytes), stream), EngineResult::Ok);
    return stream;
}

// One of two threads that play 200 channels over the bytes and change, stop and release them.
void PlayAndChange(System& system, const Bytes& bytes, ChannelGroup group, int seed) {
    for (int i = 0; i < 200; ++i) {
        Stream stream;
        ASSERT_EQ(system.CreateStream(bytes, stream), EngineResult::Ok);
        Channel channel;
        ASSERT_EQ(system.PlaySound(stream, i % 2 ? group : ChannelGroup{}, false, channel), EngineResult::Ok);
        system.SetVolume(channel, 0.1f * (i % 10));
        system.SetPan(channel, (i % 3) - 1.0f);
        system.SetPitch(channel, 0.5f + (seed + i) % 4);
        system.SetPosition(channel, static_cast<uint32_t>(i % 150));
        uint32_t ms = 0;
        system.GetPosition(channel, ms);
        system.SetVolume(group, 0.5f);
        system.Update();
        if (i % 4 == 0) system.Stop(channel);
        if (i % 5 == 0) system.ReleaseStream(stream);
    }
}

TEST(NullOutput, TimeAdvancesByTheClockSoSoundsEnd) {
    uint64_t now = 5'000'000'000;
    SystemSettings settings;
    settings.Output = OutputKind::Null;
    settings.Clock = [&now] { return now; };
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    EXPECT_EQ(system->GetOutput(), OutputKind::Null);
    Channel channel;
    ASSERT_EQ(system->PlaySound(OpenStream(*system, MakeWav(Constant(24000, {0.5f}), 1, 24000)), {}, false, channel),
              EngineResult::Ok);

    now += 250'000'000;
    ASSERT_EQ(system->Update(), EngineResult::Ok);
    uint32_t ms = 0;
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 250u);
    ASSERT_EQ(system->Update(), EngineResult::Ok);  // no time passed: nothing moves
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 250u);

    now += 800'000'000;
    system->Update();
    bool playing = true;
    system->IsPlaying(channel, playing);
    EXPECT_FALSE(playing);
    std::vector<float> out;
    EXPECT_EQ(system->RenderOffline(10, out), EngineResult::WrongOutput);
}

TEST(NullOutput, ALongStallCatchesUpAtMostOneSecond) {
    uint64_t now = 0;
    SystemSettings settings;
    settings.Output = OutputKind::Null;
    settings.Clock = [&now] { return now; };
    auto system = System::Create(settings);
    system->Init();
    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(Constant(48000, {0.5f}), 1, 48000)), {}, false, channel);
    system->SetMode(channel, LoopMode::Normal);
    system->SetPitch(channel, 0.1f);  // 10 s of playing time per second of the clock
    now += 3'600'000'000'000;
    system->Update();
    uint32_t ms = 0;
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 100u);
}

// A system on a FakeDevice (and on `clock`, when given) at `rate` with a period of `period`
// frames; `device` is set once Init opened it.
std::unique_ptr<System> DeviceSystem(FakeDevice*& device, std::function<uint64_t()> clock = {}, int rate = OutputRate,
                                     int period = 256) {
    SystemSettings settings;
    settings.Clock = std::move(clock);
    settings.SampleRate = rate;
    settings.DeviceBufferFrames = period;
    settings.OpenDevice = [&device](int, int frames, platform::AudioCallback callback) {
        auto made = std::make_unique<FakeDevice>(std::move(callback), frames);
        device = made.get();
        return made;
    };
    auto system = System::Create(settings);
    EXPECT_EQ(system->Init(), EngineResult::Ok);
    EXPECT_NE(device, nullptr);
    return system;
}

// A system on a FakeDevice and on a clock that the test moves by hand, at `rate` with a period of
// `period` frames.
struct ClockedRig {
    explicit ClockedRig(int rate = OutputRate, int period = 256)
        : System(DeviceSystem(Device, [this] { return Now; }, rate, period)) {}
    ClockedRig(const ClockedRig&) = delete;
    ClockedRig& operator=(const ClockedRig&) = delete;

    uint64_t Now = 0;
    FakeDevice* Device = nullptr;
    std::unique_ptr<engine::System> System;
};

// Pulls `blocks` periods of `frames` frames as the sound card's thread would.
std::vector<float> Pull(FakeDevice& device, int blocks, int frames) {
    std::vector<float> heard;
    std::vector<float> buffer(2 * static_cast<size_t>(frames), -2.0f);
    for (int i = 0; i < blocks; ++i) {
        device.Callback(buffer.data(), frames);
        heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
    return heard;
}

TEST(DeviceOutput, AsksTheDeviceForPeriodsOf256FramesAt48Kilohertz) {
    int askedRate = 0;
    int askedFrames = 0;
    SystemSettings settings;
    settings.OpenDevice = [&](int rate, int frames, platform::AudioCallback callback) {
        askedRate = rate;
        askedFrames = frames;
        return std::make_unique<FakeDevice>(std::move(callback), frames);
    };
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    EXPECT_EQ(askedRate, 48000);
    EXPECT_EQ(askedFrames, 256);
}

TEST(DeviceOutput, TheDeviceCallbackMixesSoAPlayIsHeardInTheNextPeriod) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Started);
    EXPECT_EQ(system->GetOutput(), OutputKind::Device);

    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(Constant(48000, {0.5f}), 1, 48000)), {}, false, channel);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    // No frame update in between: the device's own pull mixes the new channel from its first frame.
    std::vector<float> heard = Pull(*device, 1, 256);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.5f) << "sample " << i;
    uint32_t ms = 0;
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 5u);  // 256 frames

    // Updates mix nothing ahead of the device: the position moves only with what the device pulls.
    system->Update();
    system->Update();
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 5u);
    heard = Pull(*device, 1, 256);
    EXPECT_EQ(heard.front(), 0.5f);
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 10u);  // 512 frames
}

TEST(DeviceOutput, AMainThreadThatStallsLeavesTheDeviceNoGap) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(Constant(4800, {0.25f}), 1, 48000)), {}, true, channel);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    system->SetMode(channel, LoopMode::Normal);
    system->SetPaused(channel, false);
    system->Update();  // one frame of the run loop, then the main thread is away for 200 ms
    std::vector<float> heard = Pull(*device, 38, 256);
    size_t silent = 0;
    for (float s : heard) silent += s == 0.0f ? 1 : 0;
    EXPECT_EQ(silent, 0u);
    EXPECT_EQ(heard.back(), 0.25f);
}

TEST(DeviceOutput, TheDeviceThreadReceivesEveryMixedFrameOnceAndInOrder) {
    FakeDevice* device = nullptr;
    SystemSettings settings;
    settings.OpenDevice = [&device](int, int, platform::AudioCallback callback) {
        auto made = std::make_unique<FakeDevice>(std::move(callback));
        device = made.get();
        return made;
    };
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    // Sample i holds (1 + i % 4096) / 32768: never 0, and exact through 16-bit PCM.
    std::vector<float> ramp;
    for (int i = 0; i < 48000; ++i) ramp.push_back(static_cast<float>(1 + i % 4096) / 32767.0f);
    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(ramp, 1, OutputRate)), {}, false, channel);
    system->SetMixLevelsOutput(channel, 1.0f, 0.0f);

    std::atomic<bool> done{false};
    std::vector<float> heard;
    std::thread card([&] {
        std::vector<float> buffer(2 * 512);
        while (!done) {
            device->Callback(buffer.data(), 512);
            for (int i = 0; i < 512; ++i) {
                if (buffer[2 * i] != 0.0f) heard.push_back(buffer[2 * i]);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    for (int frame = 0; frame < 60; ++frame) {
        system->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    done = true;
    card.join();
    ASSERT_GT(heard.size(), 4096u);
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], static_cast<float>(1 + i % 4096) / 32768.0f) << "frame " << i;
    }
}

// Pulls periods until `wanted` non-zero left samples were heard (a period may come before the
// decoder thread has caught up: its silence is skipped) or `periods` were pulled.
std::vector<float> HearLeft(FakeDevice& device, size_t wanted, int periods) {
    std::vector<float> heard;
    std::vector<float> buffer(2 * 256);
    for (int i = 0; i < periods && heard.size() < wanted; ++i) {
        device.Callback(buffer.data(), 256);
        for (int f = 0; f < 256 && heard.size() < wanted; ++f) {
            if (buffer[2 * f] != 0.0f) heard.push_back(buffer[2 * f]);
        }
        if (buffer[0] == 0.0f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return heard;
}

TEST(DeviceOutput, ALongSoundIsDecodedAheadOfTheDeviceThroughJumpsAndLoops) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    // 2.2 million frames: more than a sound keeps whole, so the device reads it from a ring.
    // Sample i holds (1 + i % 4096) / 32768: never 0, and exact through 16-bit PCM.
    const int frames = 2'200'000;
    auto value = [](int64_t i) { return static_cast<float>(1 + i % 4096) / 32768.0f; };
    std::vector<float> ramp(frames);
    for (int i = 0; i < frames; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(1 + i % 4096) / 32767.0f;
    Channel channel;
    ASSERT_EQ(system->PlaySound(OpenStream(*system, MakeWav(ramp, 1, OutputRate)), {}, true, channel),
              EngineResult::Ok);
    system->SetMixLevelsOutput(channel, 1.0f, 0.0f);
    system->SetMode(channel, LoopMode::Normal);
    system->SetPaused(channel, false);

    struct Jump {
        uint32_t Ms;        // where the channel is sent, or none
        int64_t FirstFrame; // the frame heard first after it
    };
    // From the start; back to 1 s after 20 s; the last 10 ms, then on from the start (looping).
    for (Jump jump : {Jump{0, 0}, Jump{20000, 960000}, Jump{1000, 48000}, Jump{45823, 2'199'504}}) {
        SCOPED_TRACE(jump.Ms);
        if (jump.Ms != 0) {
            ASSERT_EQ(system->SetPosition(channel, jump.Ms), EngineResult::Ok);
        }
        std::vector<float> heard = HearLeft(*device, 5000, 5000);
        ASSERT_EQ(heard.size(), 5000u);
        for (size_t i = 0; i < heard.size(); ++i) {
            ASSERT_EQ(heard[i], value((jump.FirstFrame + static_cast<int64_t>(i)) % frames)) << "frame " << i;
        }
    }
}

TEST(DeviceOutput, ASeekOnAJustOpenedSoundIsHeardFromThereOnceTheDecoderThreadGetsThere) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    // 40 s: kept whole, decoded from the start by the decoder thread; the seek leaves the decoding
    // to it and the channel is heard from the new position once its frames are decoded.
    const int frames = 40 * OutputRate;
    std::vector<float> ramp(frames);
    for (int i = 0; i < frames; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(1 + i % 4096) / 32767.0f;
    Channel channel;
    ASSERT_EQ(system->PlaySound(OpenStream(*system, MakeWav(ramp, 1, OutputRate)), {}, false, channel),
              EngineResult::Ok);
    system->SetMixLevelsOutput(channel, 1.0f, 0.0f);
    ASSERT_EQ(system->SetPosition(channel, 39000), EngineResult::Ok);
    uint32_t ms = 0;
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 39000u);
    std::vector<float> heard = HearLeft(*device, 4800, 30000);
    ASSERT_EQ(heard.size(), 4800u) << "the decoder thread did not reach 39 s";
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], static_cast<float>(1 + (39 * OutputRate + i) % 4096) / 32768.0f) << "frame " << i;
    }
}

TEST(Threads, CallsFromTwoThreadsWhileTheDeviceThreadMixesLeaveAConsistentEngine) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    Bytes bytes = MakeOgg(Sine(0.2, 48000, 1, 440.0, 0.5f), 1, 48000);
    ChannelGroup group;
    system->CreateChannelGroup("shared", group);

    std::atomic<bool> stop{false};
    std::thread card([&] {
        std::vector<float> out(2 * 256);
        while (!stop) {
            device->Callback(out.data(), 256);
            for (float s : out) {
                ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
            }
        }
    });
    std::thread first(PlayAndChange, std::ref(*system), bytes, group, 1);
    std::thread second(PlayAndChange, std::ref(*system), bytes, group, 2);
    first.join();
    second.join();
    // The 0.2 s sounds end once the device has pulled enough.
    for (int i = 0; i < 1000 && system->GetChannelsPlaying() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    card.join();
    EXPECT_EQ(system->GetChannelsPlaying(), 0);
}

// Two callers change channels 8 and up in tight loops while this thread stops channels 0 to 7 and
// plays them anew, and the device's thread mixes; then every channel is stopped.
void FloodWhileTheDeviceMixes(int voices) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    Bytes bytes = MakeWav(Constant(6000, {0.25f}), 1, 48000);
    std::vector<Channel> channels(static_cast<size_t>(voices));
    for (Channel& channel : channels) {
        ASSERT_EQ(system->PlaySound(OpenStream(*system, bytes), {}, false, channel), EngineResult::Ok);
        system->SetMode(channel, LoopMode::Normal);
    }
    std::atomic<bool> stop{false};
    std::thread card([&] {
        std::vector<float> out(2 * 256);
        while (!stop) device->Callback(out.data(), 256);
    });
    auto flood = [&](int seed) {
        for (int i = 0; i < 20000; ++i) {
            Channel channel = channels[static_cast<size_t>(8 + (i * 7 + seed) % (voices - 8))];
            system->SetVolume(channel, static_cast<float>(i % 10) / 10.0f);
            system->SetPitch(channel, 0.5f + static_cast<float>((i + seed) % 4));
            system->SetPan(channel, static_cast<float>(i % 3) - 1.0f);
            system->SetPaused(channel, i % 5 == 0);
        }
    };
    std::thread first(flood, 1);
    std::thread second(flood, 2);
    for (int i = 0; i < 2000; ++i) {
        Channel& channel = channels[static_cast<size_t>(i % 8)];
        system->Stop(channel);
        EXPECT_EQ(system->PlaySound(OpenStream(*system, bytes), {}, false, channel), EngineResult::Ok);
        system->SetMode(channel, LoopMode::Normal);
        system->Update();
    }
    first.join();
    second.join();
    stop = true;
    card.join();
    EXPECT_EQ(system->GetChannelsPlaying(), voices);
    for (Channel channel : channels) EXPECT_EQ(system->Stop(channel), EngineResult::Ok);
    std::vector<float> heard = Pull(*device, 1, 256);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.0f), static_cast<std::ptrdiff_t>(heard.size()));
    EXPECT_EQ(system->GetChannelsPlaying(), 0);
}

TEST(Threads, FloodsOfChangesWhileTheDeviceThreadMixesLeaveEveryStopHeard) {
    for (int voices : {64, 256}) {
        SCOPED_TRACE(::testing::Message() << voices << " voices");
        FloodWhileTheDeviceMixes(voices);
    }
}

TEST(DeviceOutput, ADeviceThatStopsPullingLeavesTheFrameUpdateToMoveTimeOn) {
    ClockedRig rig;
    ASSERT_NE(rig.Device, nullptr);
    // 125 ms: decoded whole when the stream opens, so no frame waits for the decoder thread.
    Channel channel;
    rig.System->PlaySound(OpenStream(*rig.System, MakeWav(Constant(6000, {0.5f}), 1, 48000)), {}, false, channel);
    Pull(*rig.Device, 10, 256);
    uint32_t ms = 0;
    rig.System->GetPosition(channel, ms);
    EXPECT_EQ(ms, 53u);

    rig.Now += 900'000'000;  // a pause of the device shorter than a second: the frame update waits
    rig.System->Update();
    rig.System->GetPosition(channel, ms);
    EXPECT_EQ(ms, 53u);
    rig.Now += 200'000'000;  // then it is taken for stopped: 1.1 s have passed since its last pull
    // The frame updates move time on (a period or two each), so the sound ends.
    bool playing = true;
    for (int frame = 0; frame < 100 && playing; ++frame) {
        rig.System->Update();
        rig.System->IsPlaying(channel, playing);
        rig.Now += 8'333'333;
    }
    EXPECT_FALSE(playing) << "the sound was still playing after 100 frame updates";
    // When it pulls again, it pulls what is playing now.
    Channel next;
    rig.System->PlaySound(OpenStream(*rig.System, MakeWav(Constant(24000, {0.5f}), 1, 48000)), {}, false, next);
    rig.System->SetMixLevelsOutput(next, 1.0f, 1.0f);
    EXPECT_EQ(Pull(*rig.Device, 1, 256).front(), 0.5f);
}

// Plays a looping constant of 5000 frames at the rate (decoded whole when the stream opens), as
// loud as it is on both sides.
Channel PlayLoop(System& system, int rate) {
    Channel channel;
    EXPECT_EQ(system.PlaySound(OpenStream(system, MakeWav(Constant(5000, {0.5f}), 1, rate)), {}, false, channel),
              EngineResult::Ok);
    system.SetMixLevelsOutput(channel, 1.0f, 1.0f);
    system.SetMode(channel, LoopMode::Normal);
    return channel;
}

int64_t FramePosition(System& system, Channel channel, int rate) {
    uint32_t ms = 0;
    EXPECT_EQ(system.GetPosition(channel, ms), EngineResult::Ok);
    return int64_t{ms} * rate / 1000;
}

TEST(DeviceOutput, TheStoppedDeviceThresholdFollowsThePeriod) {
    struct Case {
        const char* Name;
        int Rate;
        int Period;
        bool Pulled;  // once, at the start; else the silence counts from the device's start
        uint64_t SilentNanos;
        bool StoodIn;
    };
    // Four periods, and a second at least.
    const Case cases[] = {
        {"256 frames at 48 kHz, silent 0.9 s", 48000, 256, true, 900'000'000, false},
        {"256 frames at 48 kHz, silent 1.1 s", 48000, 256, true, 1'100'000'000, true},
        {"32768 frames at 8 kHz (4.1 s periods), silent 1.5 s", 8000, 32768, true, 1'500'000'000, false},
        {"32768 frames at 8 kHz, silent 15 s", 8000, 32768, true, 15'000'000'000, false},
        {"32768 frames at 8 kHz, silent 17 s", 8000, 32768, true, 17'000'000'000, true},
        {"256 frames at 48 kHz, never pulled, 0.9 s", 48000, 256, false, 900'000'000, false},
        {"256 frames at 48 kHz, never pulled, 1.1 s", 48000, 256, false, 1'100'000'000, true},
        {"32768 frames at 8 kHz, never pulled, 15 s", 8000, 32768, false, 15'000'000'000, false},
        {"32768 frames at 8 kHz, never pulled, 17 s", 8000, 32768, false, 17'000'000'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockedRig rig(c.Rate, c.Period);
        ASSERT_NE(rig.Device, nullptr);
        Channel channel = PlayLoop(*rig.System, c.Rate);
        if (c.Pulled) Pull(*rig.Device, 1, 256);
        int64_t before = FramePosition(*rig.System, channel, c.Rate);
        rig.Now += c.SilentNanos;
        rig.System->Update();
        int64_t after = FramePosition(*rig.System, channel, c.Rate);
        EXPECT_EQ(after != before, c.StoodIn) << "position " << before << " then " << after << " frames";
    }
}

TEST(DeviceOutput, TheStandInForAStoppedDeviceMixesAtMostTwoPeriodsPerUpdate) {
    ClockedRig rig;
    ASSERT_NE(rig.Device, nullptr);
    Channel channel = PlayLoop(*rig.System, OutputRate);
    Pull(*rig.Device, 1, 256);
    int64_t position = FramePosition(*rig.System, channel, OutputRate);
    rig.Now += 1'100'000'000;
    // Each update (one a frame) mixes the time since the last, two periods at most: the missed
    // second is let go rather than mixed by one update under the engine's locks.
    for (int frame = 0; frame < 10; ++frame) {
        rig.System->Update();
        int64_t next = FramePosition(*rig.System, channel, OutputRate);
        int64_t moved = (next - position + 5000) % 5000;
        EXPECT_GT(moved, 0) << "frame " << frame;
        EXPECT_LE(moved, 2 * 256 + 48) << "frame " << frame << ": moved " << moved << " frames";
        position = next;
        rig.Now += 8'333'333;
    }
}

TEST(DeviceOutput, TheStandInCarriesOverThePartOfAFrameEachUpdateLeaves) {
    struct Case {
        const char* Name;
        uint64_t UpdateNanos;
        int Updates;  // 100 ms of them
    };
    // A frame lasts 20.8 us at 48 kHz.
    const Case cases[] = {
        {"updates 10 us apart", 10'000, 10'000},
        {"updates 100 us apart", 100'000, 1'000},
        {"updates 1.01 ms apart", 1'010'000, 99},
        {"updates at 120 a second", 8'333'333, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockedRig rig;
        ASSERT_NE(rig.Device, nullptr);
        Channel channel = PlayLoop(*rig.System, OutputRate);
        Pull(*rig.Device, 1, 256);
        rig.Now += 1'100'000'000;
        rig.System->Update();  // taken for stopped: the first stand-in
        int64_t before = FramePosition(*rig.System, channel, OutputRate);
        for (int update = 0; update < c.Updates; ++update) {
            rig.Now += c.UpdateNanos;
            rig.System->Update();
        }
        int64_t expected = static_cast<int64_t>(c.UpdateNanos) * c.Updates * OutputRate / 1'000'000'000;
        int64_t moved = (FramePosition(*rig.System, channel, OutputRate) - before + 5000) % 5000;
        // Positions are read in whole milliseconds: 48 frames.
        EXPECT_NEAR(moved, expected, 48) << "frames the stand-in mixed";
    }
}

TEST(DeviceOutput, AStartUpSoundWaitsForTheDevicesFirstPeriod) {
    ClockedRig rig;
    ASSERT_NE(rig.Device, nullptr);
    Channel channel;
    rig.System->PlaySound(OpenStream(*rig.System, MakeWav(Constant(6000, {0.5f}), 1, 48000)), {}, false, channel);
    rig.System->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    // The device pulls its first period 0.9 s after start-up: the frame updates meanwhile wait.
    for (int frame = 0; frame < 108; ++frame) {
        rig.Now += 8'333'333;
        rig.System->Update();
    }
    uint32_t ms = 99;
    rig.System->GetPosition(channel, ms);
    EXPECT_EQ(ms, 0u);
    std::vector<float> heard = Pull(*rig.Device, 1, 256);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.5f) << "sample " << i;
}

TEST(DeviceOutput, ADeviceThatNeverPullsIsStoodInForSoSoundsEndAndReleasedStreamsAreLetGo) {
    ClockedRig rig;
    ASSERT_NE(rig.Device, nullptr);
    // 100 ms, and 50 streams of their own bytes played and released (all decoded whole when opened).
    Channel channel;
    rig.System->PlaySound(OpenStream(*rig.System, MakeWav(Constant(4800, {0.5f}), 1, 48000)), {}, false, channel);
    std::vector<Bytes> released;
    for (int i = 0; i < 50; ++i) {
        released.push_back(MakeWav(Constant(4800, {0.5f}), 1, 48000));
        Stream stream = OpenStream(*rig.System, released.back());
        Channel other;
        ASSERT_EQ(rig.System->PlaySound(stream, {}, false, other), EngineResult::Ok);
        ASSERT_EQ(rig.System->ReleaseStream(stream), EngineResult::Ok);
    }
    // Frame updates at 120 a second for up to 10 s: a second after the device's start it is taken
    // for stopped, and the stand-in moves time on.
    bool playing = true;
    int frame = 0;
    for (; frame < 1200 && playing; ++frame) {
        rig.Now += 8'333'333;
        rig.System->Update();
        rig.System->IsPlaying(channel, playing);
    }
    EXPECT_FALSE(playing) << "the sound was still playing after 10 s of frame updates";
    EXPECT_LE(frame, 135) << "frame updates until the sound ended";
    auto kept =
        std::count_if(released.begin(), released.end(), [](const Bytes& bytes) { return bytes.use_count() > 1; });
    EXPECT_EQ(kept, 0) << "released streams whose bytes the engine still holds";
}

TEST(DeviceOutput, AFloodOfChangesLeavesAStopOrUnpauseForTheNextPeriod) {
    FakeDevice* device = nullptr;
    auto system = DeviceSystem(device);
    ASSERT_NE(device, nullptr);
    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(Constant(6000, {0.5f}), 1, 48000)), {}, true, channel);
    system->SetMode(channel, LoopMode::Normal);
    for (int i = 0; i < 200000; ++i) system->SetVolume(channel, 0.5f + static_cast<float>(i % 100) / 200.0f);
    system->SetVolume(channel, 1.0f);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    system->SetPaused(channel, false);
    EXPECT_EQ(Pull(*device, 1, 256).front(), 0.5f);
    for (int i = 0; i < 200000; ++i) system->SetPan(channel, static_cast<float>(i % 100) / 100.0f);
    system->Stop(channel);
    std::vector<float> heard = Pull(*device, 1, 256);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.0f), static_cast<std::ptrdiff_t>(heard.size()));
}

TEST(DeviceOutput, FallsBackToNullWhenNoDeviceOpens) {
    SystemSettings settings;
    settings.OpenDevice = [](int, int, platform::AudioCallback) { return std::unique_ptr<platform::AudioDevice>(); };
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    EXPECT_EQ(system->GetOutput(), OutputKind::Null);
    EXPECT_EQ(system->Update(), EngineResult::Ok);
}

TEST(SystemLife, CallsBeforeInitAndAfterReleaseAreRefused) {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    auto system = System::Create(settings);
    Bytes bytes = MakeWav(Constant(100, {0.5f}), 1, 8000);
    Stream stream;
    EXPECT_EQ(system->CreateStream(bytes, stream), EngineResult::NotInitialized);
    EXPECT_EQ(system->Update(), EngineResult::NotInitialized);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    ASSERT_EQ(system->CreateStream(bytes, stream), EngineResult::Ok);
    Channel channel;
    ASSERT_EQ(system->PlaySound(stream, {}, false, channel), EngineResult::Ok);

    ASSERT_EQ(system->Release(), EngineResult::Ok);
    bool playing = true;
    EXPECT_EQ(system->IsPlaying(channel, playing), EngineResult::NotInitialized);
    EXPECT_FALSE(playing);
    EXPECT_EQ(system->Update(), EngineResult::NotInitialized);
    EXPECT_EQ(system->Init(), EngineResult::NotInitialized);
    EXPECT_EQ(system->Release(), EngineResult::NotInitialized);
    EXPECT_EQ(bytes.use_count(), 1);  // the engine let go of the bytes
}

TEST(SystemLife, SettingsOutOfRangeAreRefused) {
    for (int rate : {0, 7999, 400000}) {
        SystemSettings settings;
        settings.Output = OutputKind::Offline;
        settings.SampleRate = rate;
        EXPECT_EQ(System::Create(settings)->Init(), EngineResult::InvalidParam) << rate;
    }
    // The mixer's tables are made once, at Init, for every channel that may exist.
    for (int channels : {0, 65537}) {
        SystemSettings settings;
        settings.Output = OutputKind::Offline;
        settings.MaxChannels = channels;
        EXPECT_EQ(System::Create(settings)->Init(), EngineResult::InvalidParam) << channels;
    }
    for (int period : {0, 32769}) {
        SystemSettings settings;
        settings.DeviceBufferFrames = period;
        EXPECT_EQ(System::Create(settings)->Init(), EngineResult::InvalidParam) << period;
    }
}

TEST(SystemLife, ChannelGroupsBeyondTheLimitAreRefusedUntilOneIsReleased) {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    std::vector<ChannelGroup> groups(System::MaxChannelGroups - 1);  // the master is one
    for (ChannelGroup& group : groups) ASSERT_EQ(system->CreateChannelGroup("SM-many", group), EngineResult::Ok);
    ChannelGroup more{7, 7};
    EXPECT_EQ(system->CreateChannelGroup("SM-one-more", more), EngineResult::NoFreeGroups);
    EXPECT_TRUE(more.IsNull());
    system->SetVolume(groups[100], 0.0f);
    ASSERT_EQ(system->ReleaseChannelGroup(groups[100]), EngineResult::Ok);
    EXPECT_EQ(system->CreateChannelGroup("SM-one-more", more), EngineResult::Ok);
    // The new group takes the released one's place: it starts at volume 1, not the old one's 0.
    EXPECT_EQ(more.Index, groups[100].Index);
    Channel channel;
    ASSERT_EQ(system->PlaySound(OpenStream(*system, MakeWav(Constant(4800, {0.5f}), 1, 48000)), more, false, channel),
              EngineResult::Ok);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    std::vector<float> out;
    ASSERT_EQ(system->RenderOffline(480, out), EngineResult::Ok);
    EXPECT_EQ(out.back(), 0.5f);
}

TEST(Threads, TwoThreadsCallingAtOnceLeaveAConsistentEngine) {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    Bytes bytes = MakeOgg(Sine(0.2, 48000, 1, 440.0, 0.5f), 1, 48000);
    ChannelGroup group;
    system->CreateChannelGroup("shared", group);

    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<float> out;
        while (!stop) {
            ASSERT_EQ(system->RenderOffline(480, out), EngineResult::Ok);
            for (float s : out) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
        }
    });
    std::thread first(PlayAndChange, std::ref(*system), bytes, group, 1);
    std::thread second(PlayAndChange, std::ref(*system), bytes, group, 2);
    first.join();
    second.join();
    stop = true;
    mixer.join();
    // Each stream plays on at most one channel; the 0.2 s sounds end once enough is mixed.
    EXPECT_LE(system->GetChannelsPlaying(), 400);
    std::vector<float> out;
    system->RenderOffline(Ms(2000), out);
    EXPECT_EQ(system->GetChannelsPlaying(), 0);
}

}  // namespace
}  // namespace wembric::engine::testing
