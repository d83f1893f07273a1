#include "game/points/RewardCoinFormula.h"

#include <cmath>

namespace vantorel {

namespace {

// The rate never falls below this at the top of a pass.
constexpr double MinimumRate = 0.05;
// From this thousand on, each thousand lowers the rate.
constexpr int32_t RateFallsAfter = 200;
constexpr double RateFall = 0.005;

}  // namespace

int32_t RewardCoinFormula::Calculate(int32_t points) {
    int32_t left = points;
    int32_t sum = 0;
    double rate = 1.0;
    int32_t thousand = 0;
    while (left > 0) {
        if (sum > Maximum) return Maximum;
        if (rate < MinimumRate) rate = MinimumRate;
        if (left < 1000) {
            if (thousand == 0) sum += left / 100;
            ++thousand;
            // The default rounding mode rounds half to even.
            sum += static_cast<int32_t>(std::nearbyint(rate * (thousand * (left / 1000.0))));
            return sum;
        }
        left -= 1000;
        ++thousand;
        if (thousand > RateFallsAfter) rate -= RateFall;
        sum += static_cast<int32_t>(thousand * rate);
        if (thousand == 1) sum += 10;
    }
    return sum;
}

}  // namespace vantorel
