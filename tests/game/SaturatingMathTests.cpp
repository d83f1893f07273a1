/*
 * Checks the saturating helpers. SaturateToInt truncates a double toward zero and clamps it to the
 * int32 range, sending NaN to 0 and the infinities to the ends. SaturatingAdd adds an int64 to an
 * int32 and clamps the sum to the int32 range.
 */
#include "game/common/SaturatingMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace vantorel {
namespace {

constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
constexpr int32_t Highest = std::numeric_limits<int32_t>::max();

TEST(SaturatingMath, ConversionsTruncateTowardZeroWithinTheIntRange) {
    // Lowest − 1 is exactly representable as a double, -2147483649, and clamps to Lowest;
    // 2147483646.5 loses its half.
    const std::pair<double, int32_t> cases[] = {
        {0.0, 0},        {2.9, 2},           {-2.9, -2},         {2147483646.5, 2147483646},
        {1e300, Highest}, {-1e300, Lowest},  {Highest, Highest}, {static_cast<double>(Lowest) - 1, Lowest},
        {std::nan(""), 0}, {INFINITY, Highest}, {-INFINITY, Lowest},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(SaturateToInt(value), expected) << value;
}

TEST(SaturatingMath, SumsStopAtTheEndsOfTheIntRange) {
    struct Case {
        int32_t A;
        int64_t B;
        int32_t Sum;
    };
    // The int64 addend may be far outside int32. Lowest plus the largest int64 still ends at
    // Highest, and Highest minus Highest is exactly 0.
    const Case cases[] = {
        {5, 7, 12},
        {Highest, 1, Highest},
        {Highest - 10, 5, Highest - 5},
        {Lowest, -1, Lowest},
        {0, std::numeric_limits<int64_t>::max(), Highest},
        {-5, std::numeric_limits<int64_t>::min(), Lowest},
        {Lowest, std::numeric_limits<int64_t>::max(), Highest},
        {Highest, -static_cast<int64_t>(Highest), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.A, c.B), c.Sum) << c.A << " + " << c.B;
}

}  // namespace
}  // namespace vantorel
