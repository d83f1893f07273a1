#include "framework/core/RandomSource.h"

namespace wembric {

std::mt19937& RandomSource::Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

int32_t RandomSource::Next(int32_t min, int32_t max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int32_t>(min, max)(Engine());
}

void RandomSource::Seed(uint32_t value) { Engine().seed(value); }

}  // namespace wembric
