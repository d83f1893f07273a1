// The audio engine's mixing cost: one second of 48 kHz stereo output with 1 to 256 looping voices
// of Ogg Vorbis sound, each with its own pan, volume and pitch as positional sounds have. One
// iteration mixes one second of sound, so its time in milliseconds, divided by 10, is the percentage
// of one core that playing those voices costs.
//   BM_MixOneSecond: voices over short sounds already decoded (the steady state of loops).
//   BM_DecodeAndMixOneSecond: every voice on fresh bytes, so each second includes its decoding.
//
// Figures: CPU ms per second of sound, Release, on an idle 8-core machine; the engine before and
// after the mix moved into the sound device's thread, built from the two commits and run in turns
// (4 rounds of 7 repetitions each, interleaved), lowest and median of the 28 runs:
//                                  before min   after min   before median   after median
//   BM_MixOneSecond/1                    0.37        0.45            0.51           0.49
//   BM_MixOneSecond/16                   1.26        1.30            1.68           1.57
//   BM_MixOneSecond/64                   4.05        4.23            5.30           5.31
//   BM_MixOneSecond/256                 15.28       16.12           19.60          19.95
//   BM_DecodeAndMixOneSecond/1           0.99        0.96            1.25           1.22
//   BM_DecodeAndMixOneSecond/16         14.13       14.63           17.81          17.67
//   BM_DecodeAndMixOneSecond/64         66.57       70.81           83.17          84.48
//   BM_DecodeAndMixOneSecond/128       145.88      148.82          197.62         200.94
//   BM_DecodeAndMixOneSecond/256       311.68      303.73          400.57         415.55
// The mixing loop is the same; only where it runs changed. Under heavy load from other builds the
// same comparison gave 5.01 / 4.94 ms (64 voices) and 18.83 / 18.61 ms (256 voices), lowest runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/sound/engine/AudioEngine.h"
#include "framework/sound/engine/OggEncoder.h"

namespace {

using namespace wembric::engine;

constexpr int OutputRate = 48000;

std::vector<uint8_t> ToneOgg(double frequency) {
    constexpr int rate = 44100;
    std::vector<float> samples(2 * rate);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.4f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    }
    return EncodeOggVorbis(samples, 1, rate);
}

std::unique_ptr<System> OfflineSystem() {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    settings.SampleRate = OutputRate;
    auto system = System::Create(settings);
    system->Init();
    return system;
}

// Starts `voices` looping voices spread over the stereo field, each on its own copy of the bytes
// when `fresh`, else all on the same bytes.
void StartVoices(System& system, const std::vector<uint8_t>& ogg, int voices, bool fresh) {
    ChannelGroup group;
    system.CreateChannelGroup("SM-bench", group);
    system.SetVolume(group, 0.8f);
    auto shared = std::make_shared<const std::vector<uint8_t>>(ogg);
    for (int i = 0; i < voices; ++i) {
        Stream stream;
        system.CreateStream(fresh ? std::make_shared<const std::vector<uint8_t>>(ogg) : shared, stream);
        Channel channel;
        system.PlaySound(stream, group, true, channel);
        system.SetMixLevelsOutput(channel, 1.0f, 1.0f);
        system.SetPan(channel, -1.0f + 2.0f * static_cast<float>(i % 17) / 16.0f);
        system.SetVolume(channel, 0.2f + 0.05f * static_cast<float>(i % 9));
        system.SetPitch(channel, 0.8f + 0.02f * static_cast<float>(i % 20));
        system.SetMode(channel, LoopMode::Normal);
        system.SetPosition(channel, static_cast<uint32_t>(i * 37 % 1900));
        system.SetPaused(channel, false);
    }
}

void BM_MixOneSecond(benchmark::State& state) {
    auto system = OfflineSystem();
    StartVoices(*system, ToneOgg(330.0), static_cast<int>(state.range(0)), false);
    std::vector<float> out;
    system->RenderOffline(2 * OutputRate, out);  // decodes the loop once
    for (auto _ : state) {
        system->RenderOffline(OutputRate, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_DecodeAndMixOneSecond(benchmark::State& state) {
    std::vector<uint8_t> ogg = ToneOgg(330.0);
    std::vector<float> out;
    for (auto _ : state) {
        state.PauseTiming();
        auto system = OfflineSystem();
        StartVoices(*system, ogg, static_cast<int>(state.range(0)), true);
        state.ResumeTiming();
        system->RenderOffline(OutputRate, out);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodeAndMixOneSecond)->Arg(1)->Arg(16)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
