#include "game/common/SaturatingMath.h"

#include <cmath>
#include <limits>

namespace vantorel {

int32_t SaturateToInt(double value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) return 0;
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // Compared before adding, so that no b an int64 holds can make the sum wrap.
    if (b > highest - a) return std::numeric_limits<int32_t>::max();
    if (b < lowest - a) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(a + b);
}

}  // namespace vantorel
