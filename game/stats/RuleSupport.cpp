#include "game/stats/RuleSupport.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

GameDataStorage& RuleSupport::CurrentGameData() {
    if (!DataStorage::GameData) throw std::logic_error("The game data is not loaded");
    return *DataStorage::GameData;
}

int32_t RuleSupport::SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // b is at most 2^63 - 1 in magnitude; clamp it first so the sum cannot wrap.
    int64_t sum = static_cast<int64_t>(a) + std::clamp(b, 2 * lowest, 2 * highest);
    return static_cast<int32_t>(std::clamp(sum, lowest, highest));
}

void RuleSupport::PlayMenuSound(const std::string& file) { Globals::MenuSounds()->Play(file, false, 0, 100, 100, 0); }

void RuleSupport::PlayWorldSound(const std::string& file) { Globals::WorldSounds()->Play(file, false, 0, 100, 100, 0); }

}  // namespace vantorel
