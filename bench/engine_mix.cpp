// The audio engine's mixing cost: one second of 48 kHz stereo output with 1 to 256 looping voices
// of Ogg Vorbis sound, each with its own pan, volume and pitch as positional sounds have. One
// iteration mixes one second of sound, so its time in milliseconds, divided by 10, is the percentage
// of one core that playing those voices costs.
//   BM_MixOneSecond: voices over short sounds already decoded (the steady state of loops).
//   BM_DecodeAndMixOneSecond: every voice on fresh bytes, so each second includes its decoding.
//
// Figures: CPU ms per second of sound, Release, on a shared 8-core machine; the engine before and
// after the mix moved into the sound device's thread, built from the two commits and run in turns
// (4 rounds of 7 repetitions each, interleaved), lowest and median of the 28 runs:
//                                  before min   after min   before median   after median
//   BM_MixOneSecond/1                    0.50        0.42            0.61           0.51
//   BM_MixOneSecond/16                   1.52        1.51            2.04           1.58
//   BM_MixOneSecond/64                   5.01        4.94            6.43           5.15
//   BM_MixOneSecond/256                 18.83       18.61           22.73          19.78
//   BM_DecodeAndMixOneSecond/1           1.22        1.16            1.46           1.24
//   BM_DecodeAndMixOneSecond/16         17.31       16.31           21.27          17.91
//   BM_DecodeAndMixOneSecond/64         80.16       73.57          113.02          92.60
//   BM_DecodeAndMixOneSecond/128       172.91      162.97          217.24         234.66
//   BM_DecodeAndMixOneSecond/256       359.50      352.64          420.75         493.44
// The mixing loop is the same; only where it runs changed. The medians of the decoding runs swing
// with the machine's load (the lowest figures are the steadier comparison).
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
