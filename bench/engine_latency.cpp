// How soon a played sound reaches the sound device, and whether a stalled main thread leaves the
// device a gap. The program runs on SDL's dummy driver with the device_stamp writer preloaded (it
// starts itself again with it), so every period the engine hands to the device arrives on a named
// pipe stamped with the moment it was handed over; a listener thread drains it. The main thread
// plays the run loop's part: 120 frames a second, the game's work, then the engine's update.
//
//   bench_engine_latency latency [plays]
//     Plays a 30 ms tone `plays` times (1000 unless given), each at a random moment of a frame
//     once the device has been silent for 30 ms; the latency of a play is the time from
//     Sound::Play returning to the hand-over of the first period that holds a sample of it.
//     Prints p50, p95, p99 and the largest, in milliseconds.
//   bench_engine_latency stall
//     64 looping positional tones through a SoundManager, as in a game session; after a second of
//     frames the main thread stalls for 200 ms, then runs another second. Prints the gaps the
//     device received (16 or more frames of silence in both channels) and the device periods
//     they touched (underrun periods).
//
// A measurement, not a test: run a Release build, for example
//   build/release/bin/bench_engine_latency latency 1000
//
// Figures (Release, SDL2 2.26 dummy driver at 48 kHz, 8-core machine; the engine before (mixed by
// the frame update 30 ms ahead of a 512-frame device period) and after (mixed in the device's
// thread, 256-frame period), this program built from each commit, run in turns):
//   latency, 1000 plays, idle machine    before: p50 14.80 ms  p95 20.48 ms  p99 21.45 ms  max  22.75 ms
//                                        after:  p50  2.62 ms  p95  4.91 ms  p99  5.12 ms  max   6.82 ms
//   latency, 1000 plays, busy machine    before: p50 15.11 ms  p95 23.75 ms  p99 42.71 ms  max 116.87 ms
//                                        after:  p50  2.89 ms  p95  5.36 ms  p99  8.14 ms  max  83.47 ms
//   stall, five runs each                before: 22, 19, 18, 18, 19 underrun periods (of 512 frames)
//                                        after:  0 underrun periods (of 256 frames) in every run
// On the busy machine (other builds, load 15 to 30) the largest figures are periods that the
// device's thread itself got late.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/AudioEngineLink.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/engine/AudioEngine.h"
#include "framework/sound/engine/OggEncoder.h"

#include "DeviceListener.h"

namespace {

namespace fs = std::filesystem;
using Clock = DeviceListener::Clock;
using namespace std::chrono_literals;

constexpr int Rate = 48000;
constexpr auto FrameLength = std::chrono::nanoseconds(8'333'333);
// The run loop's frames: the engine's update at the end of each, then the sleep to the next.
class FrameLoop {
public:
    void EndFrame() {
        wembric::AudioEngineLink::Update();
        next_ += FrameLength;
        std::this_thread::sleep_until(next_);
    }
    void Run(Clock::duration length) {
        for (auto end = Clock::now() + length; Clock::now() < end;) EndFrame();
    }

private:
    Clock::time_point next_ = Clock::now();
};

void WriteTone(const fs::path& path, double seconds, double frequency) {
    std::vector<float> samples(static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / Rate));
    }
    std::vector<uint8_t> ogg = wembric::engine::EncodeOggVorbis(samples, 1, Rate);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()),
                                                static_cast<std::streamsize>(ogg.size()));
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

int MeasureLatency(DeviceListener& device, int plays) {
    wembric::Sound sound;
    sound.Load("click.ogg");
    FrameLoop frames;
    std::mt19937 random(15);
    std::vector<double> latencies;
    while (static_cast<int>(latencies.size()) < plays) {
        while (!device.SilentFor(30ms)) frames.EndFrame();
        frames.EndFrame();
        // A key arrives at any moment of a frame; the game plays its sound in that frame's update.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        Clock::time_point before = Clock::now();
        sound.Play(false, false);
        Clock::time_point played = Clock::now();
        Clock::time_point heard{};
        for (auto giveUp = played + 1s; heard == Clock::time_point{} && Clock::now() < giveUp;) {
            frames.EndFrame();
            heard = device.FirstSoundSince(before);
        }
        if (heard == Clock::time_point{}) {
            std::fprintf(stderr, "a play never reached the device\n");
            return 1;
        }
        latencies.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(heard - played).count()));
    }
    std::printf("play-to-sample latency over %d plays: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n", plays,
                Percentile(latencies, 50), Percentile(latencies, 95), Percentile(latencies, 99),
                Percentile(latencies, 100));
    return 0;
}

int MeasureStall(DeviceListener& device) {
    wembric::SoundManager manager(100, wembric::Sound::PanMode::Normal);
    for (int i = 0; i < 64; ++i) {
        std::string file = "tone" + std::to_string(i % 8) + ".ogg";
        manager.Play2D(file, i % 17 - 8, i / 17 - 2, true, 0, 100, 100, (i * 97) % 900, false);
    }
    FrameLoop frames;
    frames.Run(1s);
    std::this_thread::sleep_for(200ms);  // the stall: a slow load, a page-fault storm
    frames = FrameLoop();
    frames.Run(1s);
    int64_t heard = device.FramesHeard();
    manager.DestroyAllSlots();
    frames.Run(100ms);
    int64_t period = wembric::engine::SystemSettings{}.DeviceBufferFrames;
    auto [runs, periods] = device.Gaps(heard, period);
    std::printf("64 looping voices, 200 ms stall: %d gaps, %d underrun periods of %lld frames, in %lld frames\n", runs,
                periods, static_cast<long long>(period), static_cast<long long>(heard));
    return 0;
}

// Starts this program again with the device_stamp writer preloaded and a pipe for its records;
// answers the child's exit status.
int RunStamped(char** argv) {
    std::string folder = (fs::temp_directory_path() / "engine-latency-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    fs::path pipe = fs::path(folder) / "device.stamps";
    if (::mkfifo(pipe.c_str(), 0600) != 0) return 1;
    fs::path stamp = fs::canonical("/proc/self/exe").parent_path() / "libdevice_stamp.so";
    ::setenv("DEVICE_STAMP_FILE", pipe.c_str(), 1);
    ::setenv("LD_PRELOAD", stamp.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t child = ::fork();
    if (child == 0) {
        ::execv("/proc/self/exe", argv);
        std::_Exit(127);
    }
    int status = 1;
    ::waitpid(child, &status, 0);
    fs::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "latency" && mode != "stall") {
        std::fprintf(stderr, "usage: %s latency [plays] | stall\n", argv[0]);
        return 2;
    }
    const char* pipe = std::getenv("DEVICE_STAMP_FILE");
    if (!pipe) return RunStamped(argv);

    fs::path folder = fs::path(pipe).parent_path();
    WriteTone(folder / "click.ogg", 0.03, 880.0);
    for (int i = 0; i < 8; ++i) WriteTone(folder / ("tone" + std::to_string(i) + ".ogg"), 1.0, 220.0 + 55.0 * i);
    wembric::Sound::LoadOptions.BasePath = folder.string();

    int result = 1;
    DeviceListener device(pipe);
    if (!device.Open()) return 1;
    if (wembric::Sound::FmodSystem()->GetOutput() != wembric::engine::OutputKind::Device) {
        std::fprintf(stderr, "no sound device opened\n");
    } else {
        result = mode == "latency" ? MeasureLatency(device, argc > 2 ? std::atoi(argv[2]) : 1000)
                                   : MeasureStall(device);
    }
    wembric::AudioEngineLink::Release();
    return result;
}
