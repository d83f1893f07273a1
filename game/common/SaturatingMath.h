// Integer arithmetic that stops at the ends of the 32-bit range instead of wrapping. The stored
// game data can be edited by hand, so levels, prices, points and counts built from it must never
// overflow; every such sum or conversion in the game goes through these two.
#pragma once

#include <cstdint>

namespace vantorel {

// A floating value truncated toward zero and held within the int range; NaN gives 0.
int32_t SaturateToInt(double value);
// a + b held within the int range.
int32_t SaturatingAdd(int32_t a, int64_t b);

}  // namespace vantorel
