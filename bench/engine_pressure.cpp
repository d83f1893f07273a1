// The audio engine under pressure, on a device that the program pulls itself at the pace of a real
// one (256 frames at 48 kHz: a period of 5.33 ms), so the work that lands on the device's thread
// and on the caller's thread can be timed:
//   BM_CommandFlood: one caller changes a channel's volume in a tight loop while the device mixes
//     64 or 256 other voices; counts the longest callback, and how long an unpause and then a stop
//     of that channel take to be heard (in periods of wall time) during the flood.
//   BM_UpdateAfterStall: the device stops pulling for 1.1 s (a clock the program moves by hand);
//     times the frame update that then stands in for it, with 64 or 256 looping voices.
//   BM_SeekJustOpened: times the seek of a just-opened 40 s Ogg Vorbis sound to 39 s on the
//     caller's thread, and counts how long it then takes to be heard from there.
//   BM_SeekBesideASibling: while 12 long stereo Ogg Vorbis streams play at pitch 64 (more than the
//     decoder thread can keep up with), voice B over a just-opened 40 s sound seeks to 39 s, alone
//     (0) or beside voice A playing the same sound from its start (1); counts how long B takes to
//     be heard (-1: not within 20 s).
//   BM_GapsUnderManyStreams: 100 long stereo Ogg Vorbis streams of noisy sound opened and played
//     at once, one of them heard at pitch 4, the others at pitch 1 and not heard; counts the silent
//     gaps (16 or more silent frames) the device received in 3 s.
//   BM_MixAfterBurst: the cost of mixing one period of 64 voices after a burst of 4,000 channels
//     has ended, beside the same 64 voices without the burst (Offline output).
// Each flood, gap and stall figure is a counter: run a Release build, for example
//   build/release/bin/bench_engine_pressure --benchmark_repetitions=3
//
// Figures (Release, 8-core machine shared with other builds, load average 14 to 33; the engine
// before and after the change that bounded its work, this program built from each commit and run
// in turns; 11 to 16 runs each of the flood, 7 to 9 of the rest; a period is 5.33 ms; callbacks
// are counted from just before the call, so they may include some made before it):
//                                       before                         after
//   flood, 64 voices: longest callback  11.4 .. 174 ms, one run 598    0.11 .. 0.87 ms
//     its processor time (last 3 runs)  12.7 .. 23.9 ms                0.17 .. 0.20 ms
//     stop to silence                   0.75 .. 9.6 periods            0.05 .. 0.93 periods
//                                       (1 .. 16 callbacks)            (always 1 callback)
//     unpause to sound                  0.8 .. 97.7 periods            0.26 .. 1.6 periods, two runs
//                                       (1 .. 28 callbacks)            18.8 and 21.8 (1 or 2 callbacks:
//                                                                      the pulling thread was late)
//   flood, 256 voices: longest callback 13.1 .. 47.6 ms                0.36 .. 5.4 ms
//     its processor time (last 3 runs)  13.2 .. 16.0 ms                0.38 .. 0.72 ms
//     stop to silence                   0.7 .. 7.5 periods             0.13 .. 0.87 periods
//                                       (1 .. 26 callbacks)            (1 .. 4 callbacks)
//     unpause to sound                  1.6 .. 81.2 periods            0.03 .. 2.9 periods
//                                       (1 .. 47 callbacks)            (1 .. 4 callbacks)
//   update after a stall, 64 voices     12.3 .. 18.9 ms                0.07 .. 0.31 ms
//   update after a stall, 256 voices    32.2 .. 54.7 ms                0.42 .. 0.78 ms
//   seek to 39 s, caller's thread       20.7 .. 50.4 ms                0.2 .. 0.6 us
//   seek to 39 s, then heard after      0.01 ms (decoded meanwhile)    28 .. 93 ms (decoder thread)
//   gaps, 100 streams, pitch 4          0 .. 55 periods (0 .. 293 ms)  0 in every run
//   one period of 64 voices, no burst   36 .. 80 us                    45 .. 89 us
//   one period of 64 voices, burst      70 .. 202 us                   50 .. 88 us
//
// Figures of BM_SeekBesideASibling (the same machine, load average 8 to 16; the engine before and
// after a source's lead became the least of its voices' leads, 3 runs each in turns):
//                                       before                         after
//   B alone, heard after                616 .. 767 ms                  593 .. 881 ms
//   B beside A, heard after             not within 20 s, in every run  600 .. 642 ms
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "framework/platform/AudioDevice.h"
#include "framework/sound/engine/AudioEngine.h"
#include "framework/sound/engine/OggEncoder.h"

namespace {

using namespace wembric::engine;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Rate = 48000;
constexpr int Period = 256;
constexpr auto PeriodLength = std::chrono::nanoseconds(int64_t{1'000'000'000} * Period / Rate);
// A run of silent frames this long in both channels is a gap, not a sample at a zero crossing.
constexpr int GapFrames = 16;

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// A device whose callback the program calls itself.
class HandDevice : public wembric::platform::AudioDevice {
public:
    explicit HandDevice(wembric::platform::AudioCallback callback) : Callback(std::move(callback)) {}
    int SampleRate() const override { return Rate; }
    int BufferFrames() const override { return Period; }
    void Start() override {}

    wembric::platform::AudioCallback Callback;
};

// A Device-output system on a HandDevice (and on `clock` when given).
struct Rig {
    explicit Rig(std::function<uint64_t()> clock = {}) {
        SystemSettings settings;
        settings.SampleRate = Rate;
        settings.DeviceBufferFrames = Period;
        settings.Clock = std::move(clock);
        settings.OpenDevice = [this](int, int, wembric::platform::AudioCallback callback) {
            auto made = std::make_unique<HandDevice>(std::move(callback));
            Device = made.get();
            return made;
        };
        System = System::Create(settings);
        System->Init();
    }

    HandDevice* Device = nullptr;
    std::unique_ptr<wembric::engine::System> System;
};

// The device's thread: pulls a period every 5.33 ms (a late one does not catch up), timing each
// callback and keeping, per period, whether it held sound and when it was handed over.
class Card {
public:
    explicit Card(HandDevice& device) : device_(device), sounding_(1 << 17), handedOver_(1 << 17) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Card() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int64_t Pulled() const { return pulled_.load(std::memory_order_acquire); }
    double LongestMicros() const { return std::chrono::duration<double, std::micro>(longest_).count(); }
    // The most processor time one callback took (without the time the thread waited for a core).
    double LongestCpuMicros() const { return static_cast<double>(longestCpu_) / 1000.0; }
    int GapPeriods() const { return gapPeriods_; }
    int SoundingPeriods() const { return soundingPeriods_; }
    int64_t GapFramesSeen() const { return gapFrames_; }

    // Waits (up to 20 s) for the first period from `from` on that sounds (or is silent); answers the
    // wall time from `since` to its hand-over in periods, or -1 when none came, and sets
    // `callbacks` to the callbacks made from `from` up to it.
    double PeriodsUntil(int64_t from, bool sounding, Steady::time_point since, int64_t& callbacks) {
        const int64_t first = from;
        for (auto giveUp = Steady::now() + 20s; Steady::now() < giveUp;) {
            int64_t pulled = Pulled();
            for (int64_t p = from; p < pulled && p < static_cast<int64_t>(sounding_.size()); ++p) {
                if ((sounding_[p] != 0) != sounding) continue;
                callbacks = p - first + 1;
                return std::chrono::duration<double>(handedOver_[p] - since) / PeriodLength;
            }
            from = std::max(from, pulled);
            std::this_thread::sleep_for(200us);
        }
        return -1.0;
    }

private:
    void Run() {
        std::vector<float> out(2 * Period);
        auto next = Steady::now();
        while (!stop_) {
            auto begin = Steady::now();
            int64_t cpuBegin = ThreadCpuNanos();
            device_.Callback(out.data(), Period);
            longestCpu_ = std::max(longestCpu_, ThreadCpuNanos() - cpuBegin);
            auto end = Steady::now();
            longest_ = std::max(longest_, end - begin);
            Note(out, end);
            next += PeriodLength;
            if (next < end) next = end;  // a late period is a gap in the sound, not a reason to hurry
            std::this_thread::sleep_until(next);
        }
    }

    static int64_t ThreadCpuNanos() {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    }

    void Note(const std::vector<float>& out, Steady::time_point end) {
        int64_t period = pulled_.load(std::memory_order_relaxed);
        bool sounding = false;
        bool gap = false;
        for (int i = 0; i < Period; ++i) {
            int64_t frame = period * Period + i;
            if (out[2 * i] == 0.0f && out[2 * i + 1] == 0.0f) {
                if (firstSound_ >= 0 && frame - runStart_ + 1 >= GapFrames) gap = true;
                continue;
            }
            sounding = true;
            if (firstSound_ < 0) firstSound_ = frame;
            if (frame - runStart_ >= GapFrames && firstSound_ < runStart_) gapFrames_ += frame - runStart_;
            runStart_ = frame + 1;
        }
        gapPeriods_ += gap ? 1 : 0;
        soundingPeriods_ += sounding ? 1 : 0;
        if (period < static_cast<int64_t>(sounding_.size())) {
            sounding_[period] = sounding ? 1 : 0;
            handedOver_[period] = end;
        }
        pulled_.store(period + 1, std::memory_order_release);
    }

    HandDevice& device_;
    std::vector<uint8_t> sounding_;
    std::vector<Steady::time_point> handedOver_;
    std::atomic<int64_t> pulled_{0};
    std::atomic<bool> stop_{false};
    Steady::duration longest_{};
    int64_t longestCpu_ = 0;
    int64_t firstSound_ = -1;
    int64_t runStart_ = 0;
    int64_t gapFrames_ = 0;
    int gapPeriods_ = 0;
    int soundingPeriods_ = 0;
    std::thread thread_;
};

Bytes ToneOgg(double seconds, double frequency) {
    std::vector<float> samples(static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.4f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / Rate));
    }
    return std::make_shared<const std::vector<uint8_t>>(EncodeOggVorbis(samples, 1, Rate));
}

// Stereo sound as heavy to decode as recorded sound: a tone under noise, different on each side.
Bytes NoisyOgg(double seconds) {
    std::mt19937 random(22);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    std::vector<float> samples(2 * static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        double phase = 2.0 * std::numbers::pi * 440.0 * static_cast<double>(i / 2) / Rate;
        samples[i] = 0.3f * static_cast<float>(std::sin(phase)) + noise(random);
    }
    return std::make_shared<const std::vector<uint8_t>>(EncodeOggVorbis(samples, 2, Rate));
}

Bytes Copy(const Bytes& bytes) { return std::make_shared<const std::vector<uint8_t>>(*bytes); }

// Starts `voices` looping voices over the (short) bytes in `group`, each with its own pan,
// volume and pitch, and gives the decoder thread time to decode them.
void StartVoices(System& system, const Bytes& bytes, int voices, ChannelGroup group) {
    for (int i = 0; i < voices; ++i) {
        Stream stream;
        system.CreateStream(bytes, stream);
        Channel channel;
        system.PlaySound(stream, group, true, channel);
        system.SetPan(channel, -1.0f + 2.0f * static_cast<float>(i % 17) / 16.0f);
        system.SetVolume(channel, 0.2f + 0.05f * static_cast<float>(i % 9));
        system.SetPitch(channel, 0.8f + 0.02f * static_cast<float>(i % 20));
        system.SetMode(channel, LoopMode::Normal);
        system.SetPosition(channel, static_cast<uint32_t>(i * 37 % 900));
        system.SetPaused(channel, false);
    }
    std::this_thread::sleep_for(300ms);
}

// A group whose channels are mixed in full but not heard.
ChannelGroup QuietGroup(System& system) {
    ChannelGroup quiet;
    system.CreateChannelGroup("quiet", quiet);
    system.SetVolume(quiet, 0.0f);
    return quiet;
}

void BM_CommandFlood(benchmark::State& state) {
    Rig rig;
    System& system = *rig.System;
    // The other voices are not heard, so the probe channel alone makes sound.
    ChannelGroup quiet = QuietGroup(system);
    StartVoices(system, ToneOgg(1.0, 330.0), static_cast<int>(state.range(0)), quiet);
    Stream stream;
    system.CreateStream(ToneOgg(1.0, 440.0), stream);
    Channel probe;
    system.PlaySound(stream, {}, true, probe);
    system.SetMode(probe, LoopMode::Normal);
    std::this_thread::sleep_for(100ms);

    Card card(*rig.Device);
    std::atomic<bool> flooding{true};
    std::atomic<int64_t> sent{0};
    std::thread flood([&] {
        float gain = 0.5f;
        int64_t count = 0;
        while (flooding.load(std::memory_order_relaxed)) {
            system.SetVolume(probe, gain);
            gain = gain >= 1.0f ? 0.5f : gain + 0.001f;
            ++count;
        }
        sent = count;
    });
    double unpause = 0.0;
    double stop = 0.0;
    int64_t unpauseCallbacks = -1;
    int64_t stopCallbacks = -1;
    for (auto _ : state) {
        std::this_thread::sleep_for(500ms);
        int64_t from = card.Pulled();
        system.SetPaused(probe, false);
        unpause = card.PeriodsUntil(from, true, Steady::now(), unpauseCallbacks);
        std::this_thread::sleep_for(500ms);
        from = card.Pulled();
        system.Stop(probe);
        stop = card.PeriodsUntil(from, false, Steady::now(), stopCallbacks);
    }
    flooding = false;
    flood.join();
    card.Stop();
    state.counters["longest_callback_us"] = card.LongestMicros();
    state.counters["longest_callback_cpu_us"] = card.LongestCpuMicros();
    state.counters["unpause_heard_periods"] = unpause;
    state.counters["stop_silent_periods"] = stop;
    // The callbacks from the call to the period that answered it (1: the very next one).
    state.counters["unpause_callbacks"] = static_cast<double>(unpauseCallbacks);
    state.counters["stop_callbacks"] = static_cast<double>(stopCallbacks);
    state.counters["volume_calls"] = static_cast<double>(sent.load());
}
BENCHMARK(BM_CommandFlood)->Arg(64)->Arg(256)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UpdateAfterStall(benchmark::State& state) {
    std::atomic<uint64_t> now{1'000'000'000};
    Rig rig([&now] { return now.load(); });
    System& system = *rig.System;
    StartVoices(system, ToneOgg(1.0, 330.0), static_cast<int>(state.range(0)), {});
    std::vector<float> out(2 * Period);
    for (auto _ : state) {
        rig.Device->Callback(out.data(), Period);
        now += 1'100'000'000;  // the device stops pulling for 1.1 s
        auto begin = Steady::now();
        system.Update();
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - begin).count());
    }
}
BENCHMARK(BM_UpdateAfterStall)->Arg(64)->Arg(256)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SeekJustOpened(benchmark::State& state) {
    static const Bytes ogg = ToneOgg(40.0, 440.0);
    Rig rig;
    System& system = *rig.System;
    std::vector<float> out(2 * Period);
    double heardMs = 0.0;
    for (auto _ : state) {
        Stream stream;
        system.CreateStream(Copy(ogg), stream);  // fresh bytes: nothing decoded yet
        Channel channel;
        system.PlaySound(stream, {}, false, channel);
        auto begin = Steady::now();
        system.SetPosition(channel, 39000);
        auto seeked = Steady::now();
        state.SetIterationTime(std::chrono::duration<double>(seeked - begin).count());
        // Pulled by hand until the new position sounds.
        bool heard = false;
        for (auto giveUp = seeked + 20s; !heard && Steady::now() < giveUp;) {
            rig.Device->Callback(out.data(), Period);
            heard = std::any_of(out.begin(), out.end(), [](float s) { return s != 0.0f; });
            if (!heard) std::this_thread::sleep_for(500us);
        }
        heardMs += std::chrono::duration<double, std::milli>(Steady::now() - seeked).count();
        system.ReleaseStream(stream);
    }
    state.counters["seek_to_sound_ms"] = heardMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SeekJustOpened)->Iterations(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 25 s of stereo 48 kHz: longer than a sound kept whole, so each stream decodes into its own ring.
const Bytes& LongNoisyOgg() {
    static const Bytes ogg = NoisyOgg(25.0);
    return ogg;
}

void BM_SeekBesideASibling(benchmark::State& state) {
    static const Bytes tone = ToneOgg(40.0, 440.0);
    double heardMs = 0.0;
    for (auto _ : state) {
        Rig rig;
        System& system = *rig.System;
        // The busy streams and voice A are not heard, so B alone makes sound.
        ChannelGroup quiet = QuietGroup(system);
        std::vector<Stream> busy(12);
        for (Stream& stream : busy) {
            system.CreateStream(LongNoisyOgg(), stream);
            Channel channel;
            system.PlaySound(stream, quiet, false, channel);
            system.SetPitch(channel, 64.0f);
            system.SetMode(channel, LoopMode::Normal);
        }
        // The busy streams play on for a while first, so the decoder thread is behind with them.
        Card card(*rig.Device);
        std::this_thread::sleep_for(200ms);
        Bytes fresh = Copy(tone);  // nothing decoded yet
        Stream first;
        Stream second;
        system.CreateStream(fresh, first);
        system.CreateStream(fresh, second);
        if (state.range(0) != 0) {
            Channel a;
            system.PlaySound(first, quiet, false, a);
        }
        // Paused until it has moved, so no period of its start is heard.
        Channel b;
        system.PlaySound(second, {}, true, b);
        system.SetPosition(b, 39000);
        int64_t from = card.Pulled();
        auto seeked = Steady::now();
        system.SetPaused(b, false);
        int64_t callbacks = 0;
        double periods = card.PeriodsUntil(from, true, seeked, callbacks);
        heardMs = periods < 0 ? -1.0 : periods * std::chrono::duration<double, std::milli>(PeriodLength).count();
        card.Stop();
    }
    state.counters["seek_heard_ms"] = heardMs;
}
BENCHMARK(BM_SeekBesideASibling)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GapsUnderManyStreams(benchmark::State& state) {
    const Bytes& ogg = LongNoisyOgg();
    int gapPeriods = 0;
    int soundingPeriods = 0;
    int64_t gapFrames = 0;
    for (auto _ : state) {
        Rig rig;
        System& system = *rig.System;
        // The others play too, at pitch 1, mixed but not heard.
        ChannelGroup quiet = QuietGroup(system);
        std::vector<Stream> streams(static_cast<size_t>(state.range(0)));
        for (Stream& stream : streams) system.CreateStream(ogg, stream);
        for (size_t i = 0; i + 1 < streams.size(); ++i) {
            Channel other;
            system.PlaySound(streams[i], quiet, false, other);
        }
        Channel channel;
        system.PlaySound(streams.back(), {}, false, channel);
        system.SetPitch(channel, 4.0f);
        Card card(*rig.Device);
        std::this_thread::sleep_for(3s);
        card.Stop();
        gapPeriods = card.GapPeriods();
        gapFrames = card.GapFramesSeen();
        soundingPeriods = card.SoundingPeriods();
    }
    state.counters["sounding_periods"] = soundingPeriods;
    state.counters["gap_periods"] = gapPeriods;
    state.counters["gap_ms"] = static_cast<double>(gapFrames) * 1000.0 / Rate;
}
BENCHMARK(BM_GapsUnderManyStreams)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One period of 64 voices on the Offline output; with `burst`, 4,000 channels played and ended first.
void BM_MixAfterBurst(benchmark::State& state) {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    settings.SampleRate = Rate;
    auto system = System::Create(settings);
    system->Init();
    std::vector<float> out;
    if (state.range(0) != 0) {
        Bytes click = ToneOgg(0.01, 880.0);
        std::vector<Stream> burst(4000);
        for (Stream& stream : burst) {
            system->CreateStream(click, stream);
            Channel channel;
            system->PlaySound(stream, {}, false, channel);
        }
        system->RenderOffline(Rate, out);  // every burst channel ends
        for (Stream stream : burst) system->ReleaseStream(stream);
    }
    StartVoices(*system, ToneOgg(1.0, 330.0), 64, {});
    system->RenderOffline(2 * Rate, out);
    for (auto _ : state) {
        system->RenderOffline(Period, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixAfterBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
