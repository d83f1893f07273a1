// Key-to-sample latency of the running game: the time from a real key event to the moment the first
// period holding its sound is handed to the sound device. bench/key_to_sample.sh runs the game
// (Release build, first start, so the language menu is up and nothing else sounds) under Xvfb on
// SDL's dummy driver with the device_stamp writer preloaded; this program drains the stamped periods
// and, once told "go" on its standard input, presses Down and Up in turn through the XTest
// extension (each press moves the menu and plays its click), `keys` times, each after the device
// has been silent for 150 ms. A press counts from the moment the X server has taken it (XSync).
//
//   bench_key_to_sample <stamp pipe> [keys]     (keys: 200 unless given)
//
// Prints p50, p95, p99 and the largest, in milliseconds.
//
// Figures (Release, 200 keys; the game built from the commit before and after the mix moved into
// the device's thread, run in turns):
//   idle machine    before: p50 29.89 ms  p95 36.81 ms  p99 38.25 ms  max  38.55 ms
//                   after:  p50 15.43 ms  p95 19.86 ms  p99 20.86 ms  max  21.13 ms
//   busy machine    before: p50 29.98 ms  p95 37.92 ms  p99 51.37 ms  max 125.80 ms
//                   after:  p50 15.42 ms  p95 20.63 ms  p99 34.36 ms  max  59.11 ms
// What remains after is mostly the frame loop's: a key waits for the next event poll (up to a frame
// of 8.3 ms) and reaches the menu in the frame after it, when the keyboard state has rolled over
// (one more frame); the engine adds at most one device period (5.3 ms).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DeviceListener.h"

namespace {

using Clock = DeviceListener::Clock;
using namespace std::chrono_literals;

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <stamp pipe> [keys]\n", argv[0]);
        return 2;
    }
    int keys = argc > 2 ? std::atoi(argv[2]) : 200;
    DeviceListener device(argv[1]);
    if (!device.Open()) return 1;
    std::string go;
    if (!std::getline(std::cin, go) || go != "go") return 1;
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "no X display with the XTest extension\n");
        return 1;
    }
    const KeyCode codes[] = {XKeysymToKeycode(display, XK_Down), XKeysymToKeycode(display, XK_Up)};
    std::mt19937 random(12);
    std::vector<double> latencies;
    for (int i = 0; i < keys; ++i) {
        for (auto giveUp = Clock::now() + 5s; !device.SilentFor(150ms) && Clock::now() < giveUp;) {
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        KeyCode code = codes[i % 2];
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        Clock::time_point pressed = Clock::now();
        std::this_thread::sleep_for(40ms);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        Clock::time_point heard{};
        for (auto giveUp = pressed + 1s; heard == Clock::time_point{} && Clock::now() < giveUp;) {
            std::this_thread::sleep_for(5ms);
            heard = device.FirstSoundSince(pressed);
        }
        if (heard == Clock::time_point{}) {
            std::fprintf(stderr, "key %d made no sound\n", i);
            return 1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(heard - pressed).count());
    }
    XCloseDisplay(display);
    std::printf("key-to-sample latency over %d keys: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n", keys,
                Percentile(latencies, 50), Percentile(latencies, 95), Percentile(latencies, 99),
                Percentile(latencies, 100));
    return 0;
}
