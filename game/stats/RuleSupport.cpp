/*
 * Gives the rules the loaded game data, throwing while DataStorage::GameData is empty, and plays
 * one-off cues on the menu and world sound managers from Globals.
 */
#include "game/stats/RuleSupport.h"

#include <stdexcept>

#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

GameDataStorage& RuleSupport::CurrentGameData() {
    if (!DataStorage::GameData) throw std::logic_error("The game data is not loaded");
    return *DataStorage::GameData;
}

void RuleSupport::PlayMenuSound(const std::string& file) { Globals::MenuSounds()->Play(file, false, 0, 100, 100, 0); }

void RuleSupport::PlayWorldSound(const std::string& file) { Globals::WorldSounds()->Play(file, false, 0, 100, 100, 0); }

}  // namespace vantorel
