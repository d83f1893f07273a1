// RandomSource: the one pseudo-random source of the game's random choices (sound variants,
// pitches, speeds, object kinds and cells). It is seeded from the system's entropy on first use,
// so no two runs repeat; tests seed it to replay the same draws, or install a draw function of
// their own that hands out listed values and sees every draw asked for, in order. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace wembric {

class RandomSource {
public:
    // A draw of a uniform integer from min to max, both ends included.
    using DrawFunction = std::function<int32_t(int32_t min, int32_t max)>;

    // A uniform integer from min to max, both ends included (min when max < min). With a draw
    // function installed, every call goes to it, a draw of a single value included.
    static int32_t Next(int32_t min, int32_t max);
    // Restarts the sequence from a fixed seed, so that a test sees the same draws every run.
    static void Seed(uint32_t value);
    // Puts a draw function in place of the engine for every later draw; an empty one gives the
    // draws back to the engine.
    static void Install(DrawFunction draw);
    // The shared engine itself, for draws of other shapes.
    static std::mt19937& Engine();
};

}  // namespace wembric
