// Small helpers the statistics, skills and store share: the player's current game data and the
// one-off cues they play on the shared sound managers.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

class GameDataStorage;

class RuleSupport {
public:
    // The loaded game data; std::logic_error before it is loaded.
    static GameDataStorage& CurrentGameData();
    // Plays a file once on Globals::MenuSounds: centred, normal pitch and volume, from the start.
    static void PlayMenuSound(const std::string& file);
    // The same on Globals::WorldSounds (not positional).
    static void PlayWorldSound(const std::string& file);
};

}  // namespace vantorel
