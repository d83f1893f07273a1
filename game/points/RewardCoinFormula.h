// The coins a game that ran out of time earns for its final points. The first thousand points
// give 11 coins, each further thousand a little more than the one before, the rate falling slowly
// after the 200th thousand; the reward never exceeds 10,000,000.
#pragma once

#include <cstdint>

namespace vantorel {

class RewardCoinFormula {
public:
    static constexpr int32_t Maximum = 10'000'000;

    // The coins for `points`; only positive points earn coins (0 otherwise).
    static int32_t Calculate(int32_t points);
};

}  // namespace vantorel
