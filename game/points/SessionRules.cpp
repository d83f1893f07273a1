/*
 * Gives the session the values it reads from DataStorage, with a fallback for when nothing is
 * loaded (default options, bonus 1, 25 objects, mine locked), so callers need no null checks.
 * Statistics come back only when GameMode::Current counts them, and both play helpers go through
 * Globals::WorldSounds.
 */
#include "game/points/SessionRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

const OptionsStorage& SessionRules::Options() {
    // Built on the first call that finds no options loaded, and kept for the rest of the run.
    static const OptionsStorage defaults;
    return DataStorage::Options ? *DataStorage::Options : defaults;
}

double SessionRules::LeaderAuraBonus() {
    return DataStorage::GameData ? DataStorage::GameData->LeaderAuraBonus() : 1.0;
}

int32_t SessionRules::MinObjectsOnField() {
    return DataStorage::GameData ? DataStorage::GameData->MinObjectsOnField() : 25;
}

bool SessionRules::MineUnlocked() { return DataStorage::GameData && DataStorage::GameData->MineUnlocked; }

StatisticsStorage* SessionRules::CountedStatistics() {
    const GameMode* mode = GameMode::Current;
    // Outside a session Current is null, so nothing is counted then.
    if (!mode || !mode->CountsStatistics || !DataStorage::GameData) return nullptr;
    return &DataStorage::GameData->Stats;
}

void SessionRules::CountSkillUse() {
    if (auto* stats = CountedStatistics()) stats->TotalSkillsUsed.Value += 1;
}

void SessionRules::PlayWorld(const std::string& file, float pitch) {
    Globals::WorldSounds()->Play(file, false, 0, pitch, 100, 0);
}

void SessionRules::PlayWorldAt(const std::string& file, int32_t x, int32_t y) {
    Globals::WorldSounds()->Play2D(file, x, y, false, 0, 100, 100, 0, false);
}

}  // namespace vantorel
