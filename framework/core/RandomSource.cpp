/*
 * Keeps the shared engine and the optional installed draw as function-local statics, each created
 * on its first call. Next asks the installed draw first and falls back to the engine only when no
 * draw is installed.
 */
#include "framework/core/RandomSource.h"

#include <utility>

namespace wembric {

namespace {

RandomSource::DrawFunction& InstalledDraw() {
    static RandomSource::DrawFunction draw;
    return draw;
}

}  // namespace

std::mt19937& RandomSource::Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

int32_t RandomSource::Next(int32_t min, int32_t max) {
    if (const DrawFunction& draw = InstalledDraw()) return draw(min, max);
    // This also covers max < min, which uniform_int_distribution does not accept, so Next(5, 3)
    // returns 5 without touching the engine.
    if (max <= min) return min;
    return std::uniform_int_distribution<int32_t>(min, max)(Engine());
}

void RandomSource::Seed(uint32_t value) { Engine().seed(value); }

void RandomSource::Install(DrawFunction draw) { InstalledDraw() = std::move(draw); }

}  // namespace wembric
