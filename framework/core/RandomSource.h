// RandomSource: the one pseudo-random source of the game's random choices (sound variants,
// pitches, speeds, object kinds and cells). It is seeded from the system's entropy on first use,
// so no two runs repeat; tests seed it to replay the same draws. Main thread only.
#pragma once

#include <cstdint>
#include <random>

namespace wembric {

class RandomSource {
public:
    // A uniform integer from min to max, both ends included (min when max < min).
    static int32_t Next(int32_t min, int32_t max);
    // Restarts the sequence from a fixed seed, so that a test sees the same draws every run.
    static void Seed(uint32_t value);
    // The shared engine itself, for draws of other shapes.
    static std::mt19937& Engine();
};

}  // namespace wembric
