// Small helpers the statistics, skills and store share: the player's current game data and
// additions to stored counters that a hand-edited save could push past the int range.
#pragma once

#include <cstdint>

namespace vantorel {

class GameDataStorage;

class RuleSupport {
public:
    // The loaded game data; std::logic_error before it is loaded.
    static GameDataStorage& CurrentGameData();
    // a + b capped at the int range.
    static int32_t SaturatingAdd(int32_t a, int64_t b);
};

}  // namespace vantorel
