// Small helpers the room, the ball and the point counter share: the options and the game data as
// a session reads them, the statistics the running mode counts, the truncation of scores, and the
// two ways a session plays a one-shot sound on the world sounds.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

class OptionsStorage;
class StatisticsStorage;

class SessionRules {
public:
    // The loaded options, or the defaults while none are loaded.
    static const OptionsStorage& Options();
    // The leader aura's multiplier of positive points; 1 while no game data is loaded.
    static double LeaderAuraBonus();
    // The fewest objects the room keeps: 25 plus the bought upgrade levels.
    static int32_t MinObjectsOnField();
    // Whether the mine can be spawned.
    static bool MineUnlocked();
    // The statistics to grow: null unless the running mode counts them and game data is loaded.
    static StatisticsStorage* CountedStatistics();
    // A skill was used: TotalSkillsUsed grows when the mode counts statistics.
    static void CountSkillUse();
    // Plays `file` once on the world sounds, not positional, at `pitch`.
    static void PlayWorld(const std::string& file, float pitch = 100);
    // Plays `file` once on the world sounds at column x, row y.
    static void PlayWorldAt(const std::string& file, int32_t x, int32_t y);
};

}  // namespace vantorel
