// What Speech::Speak costs the thread that calls it (the game's frame) with the Speech Dispatcher
// back end: each call is timed on its own, and the run reports the median, the 99th percentile and
// the longest call, in microseconds, as counters (p50_us, p99_us, max_us).
//   BM_Speak/healthy: a fake daemon on a private socket that answers every command at once.
//   BM_Speak/mute: a fake daemon that takes the connection and never answers (the speech thread
//     waits out its timeouts and backs off; the caller must not notice).
//   BM_Speak/healthy_without_interrupt: the healthy daemon, each call without interrupt, as the
//     update screen speaks its progress: the calls come faster than the daemon answers, so texts
//     wait for it.
// The other two interrupt, as the menus speak. The first call of a run (it makes the back end and
// starts its thread) is left out.
//
// Release build, 3 repetitions a run (--benchmark_repetitions=3) on the shared 8-core machine
// (Debian 12, g++ 12, load average about 10), 1.8-3.8 million calls a repetition, the program
// built before and after texts without interrupt were bounded, run in turn twice (before, after,
// before, after):
//   daemon                     p50 before / after     p99 before / after     longest call
//   healthy                    0.12-0.16 / 0.15-0.16  0.42-0.48 / 0.37-0.47  0.07-0.32 / 0.09-0.18 ms
//   mute                       0.12-0.16 / 0.15-0.16  0.22-0.25 / 0.22-0.26  0.06-1.33 / 0.06-1.71 ms
//   healthy_without_interrupt  0.14-0.16 / 0.17-0.19  0.49-0.77 / 0.49-0.52  0.11-1.90 / 0.08-0.16 ms
// (p50 and p99 in microseconds). The program's peak memory was 115-149 MB before, when every text
// without interrupt waited for the daemon, and 63 MB after. The longest calls are the calling
// thread losing its core on the loaded machine. Before the speech thread, Speak waited on the
// daemon itself: for every reply of a mute daemon up to its timeout (1.5 s), with a daemon
// answering after 1.4 s each key held the frame 4.2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "FakeSsipServer.h"
#include "framework/speech/Speech.h"

namespace {

using namespace wembric;
using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration time) { return std::chrono::duration<double, std::micro>(time).count(); }

// The call lengths' median, 99th percentile and longest, as the run's counters.
void ReportPercentiles(benchmark::State& state, std::vector<Clock::duration> calls) {
    if (calls.empty()) return;
    std::sort(calls.begin(), calls.end());
    auto at = [&](double share) { return calls[std::min(calls.size() - 1, static_cast<std::size_t>(share * calls.size()))]; };
    state.counters["p50_us"] = Microseconds(at(0.50));
    state.counters["p99_us"] = Microseconds(at(0.99));
    state.counters["max_us"] = Microseconds(calls.back());
}

void BM_Speak(benchmark::State& state, bool mute, bool interrupt) {
    testing::ScopedRuntimeDir runtime;
    testing::FakeSsipServer daemon(runtime.SocketPath(), [mute](const std::string& command) -> std::optional<testing::SsipAnswer> {
        if (!mute) return std::nullopt;
        testing::SsipAnswer silence = testing::FakeSsipServer::DaemonAnswer(command, 1);
        silence.Bytes.clear();
        return silence;
    });
    Speech::ResetForTests();
    Speech::FailureCallback = [](std::exception_ptr) {};
    Speech::Speak("ready");
    std::vector<Clock::duration> calls;
    calls.reserve(1 << 20);
    int item = 0;
    for (auto _ : state) {
        const std::string text = "Menu item " + std::to_string(++item % 10);
        auto started = Clock::now();
        Speech::Speak(text, interrupt);
        calls.push_back(Clock::now() - started);
    }
    Speech::ResetForTests();
    Speech::FailureCallback = nullptr;
    ReportPercentiles(state, std::move(calls));
}

BENCHMARK_CAPTURE(BM_Speak, healthy, false, true);
BENCHMARK_CAPTURE(BM_Speak, mute, true, true);
BENCHMARK_CAPTURE(BM_Speak, healthy_without_interrupt, false, false);

}  // namespace

BENCHMARK_MAIN();
