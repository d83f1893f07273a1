// The outputs: the Null output's clock, the device queue fed by updates, the fall back to Null when
// no device opens, the system's life, and calls from two threads at once.
#include <atomic>
#include <thread>

#include "EngineFixtures.h"

namespace wembric::engine::testing {
namespace {

// A device that a test pulls by hand, as the sound card's thread would.
class FakeDevice : public platform::AudioDevice {
public:
    explicit FakeDevice(platform::AudioCallback callback) : Callback(std::move(callback)) {}
    int SampleRate() const override { return OutputRate; }
    int BufferFrames() const override { return 512; }
    void Start() override { Started = true; }

    platform::AudioCallback Callback;
    bool Started = false;
};

Stream OpenStream(System& system, Bytes bytes) {
    Stream stream;
    EXPECT_EQ(system.CreateStream(std::move(bytes), stream), EngineResult::Ok);
    return stream;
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

TEST(DeviceOutput, UpdatesKeepTheDeviceQueueShortAndTheCallbackOnlyCopies) {
    FakeDevice* device = nullptr;
    SystemSettings settings;
    settings.OpenDevice = [&device](int rate, int frames, platform::AudioCallback callback) {
        EXPECT_EQ(rate, OutputRate);
        EXPECT_EQ(frames, 512);
        auto made = std::make_unique<FakeDevice>(std::move(callback));
        device = made.get();
        return made;
    };
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Started);
    EXPECT_EQ(system->GetOutput(), OutputKind::Device);

    Channel channel;
    system->PlaySound(OpenStream(*system, MakeWav(Constant(48000, {0.5f}), 1, 48000)), {}, false, channel);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    std::vector<float> pulled(2 * 4800, -2.0f);
    device->Callback(pulled.data(), 4800);  // nothing mixed yet: silence, the channel stays put
    EXPECT_EQ(pulled.front(), 0.0f);
    uint32_t ms = 9;
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 0u);

    system->Update();
    system->Update();  // a second update in the same instant adds nothing
    device->Callback(pulled.data(), 4800);
    size_t queued = 0;
    while (queued < 4800 && pulled[2 * queued] == 0.5f) ++queued;
    EXPECT_EQ(queued, Ms(30));  // the queue holds 30 ms, below the 50 ms a play may wait
    EXPECT_EQ(pulled[2 * queued], 0.0f);
    system->GetPosition(channel, ms);
    EXPECT_EQ(ms, 30u);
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
    auto player = [&](int seed) {
        for (int i = 0; i < 200; ++i) {
            Stream stream;
            ASSERT_EQ(system->CreateStream(bytes, stream), EngineResult::Ok);
            Channel channel;
            ASSERT_EQ(system->PlaySound(stream, i % 2 ? group : ChannelGroup{}, false, channel), EngineResult::Ok);
            system->SetVolume(channel, 0.1f * (i % 10));
            system->SetPan(channel, (i % 3) - 1.0f);
            system->SetPitch(channel, 0.5f + (seed + i) % 4);
            system->SetPosition(channel, static_cast<uint32_t>(i % 150));
            system->SetVolume(group, 0.5f);
            if (i % 4 == 0) system->Stop(channel);
            if (i % 5 == 0) system->ReleaseStream(stream);
        }
    };
    std::thread first(player, 1);
    std::thread second(player, 2);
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
