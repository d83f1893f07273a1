/*
 * Gathers the session's access to globals, options, game data and mode flags in one place. Most
 * getters fall back to a default while the game, the options or the game data are not set; TheGame
 * and Screens throw instead. The sound-manager and music getters expect Globals to already hold
 * them. Mode flags read GameMode::Current through a member pointer, so they are all false while no
 * mode is running.
 */
#include "game/session/SessionSupport.h"

#include <cmath>
#include <stdexcept>

#include "framework/core/Game.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

namespace {

// Used until the game object exists, so per-frame steps can be computed before start-up.
constexpr float DefaultFramesPerSecond = 120;

// The member pointer picks the flag: ModeHas(&GameMode::Recordable) reads Current->Recordable, and
// gives false when Current is null.
bool ModeHas(bool GameMode::*flag) { return GameMode::Current && GameMode::Current->*flag; }

}  // namespace

float SessionSupport::FramesPerSecond() {
    return Globals::Game ? static_cast<float>(Globals::Game->FramesPerSecond) : DefaultFramesPerSecond;
}

wembric::Game& SessionSupport::TheGame() {
    if (!Globals::Game) throw std::logic_error("The game object is not set up");
    return *Globals::Game;
}

wembric::ScreenStack& SessionSupport::Screens() { return TheGame().Screens; }

wembric::SoundManager& SessionSupport::MenuSounds() { return *Globals::MenuSounds(); }

wembric::SoundManager& SessionSupport::InterfaceSounds() { return *Globals::InterfaceSounds(); }

wembric::SoundManager& SessionSupport::WorldSounds() { return *Globals::WorldSounds(); }

wembric::SoundManager& SessionSupport::ObjectSounds() { return *Globals::ObjectSounds(); }

wembric::Sound& SessionSupport::Music() { return *Globals::Music(); }

GamePointCounter& SessionSupport::PointCounter() { return Globals::PointCounter(); }

const OptionsStorage& SessionSupport::Options() {
    // Built once on the first call and returned while no options are loaded, so callers always
    // receive a reference.
    static const OptionsStorage defaults;
    return DataStorage::Options ? *DataStorage::Options : defaults;
}

GameDataStorage& SessionSupport::GameData() { return RuleSupport::CurrentGameData(); }

double SessionSupport::LeaderAuraBonus() {
    // A multiplier of 1.0 leaves points unchanged before game data loads.
    return DataStorage::GameData ? DataStorage::GameData->LeaderAuraBonus() : 1.0;
}

int32_t SessionSupport::MinObjectsOnField() {
    return DataStorage::GameData ? DataStorage::GameData->MinObjectsOnField() : 25;
}

bool SessionSupport::MineUnlocked() { return DataStorage::GameData && DataStorage::GameData->MineUnlocked; }

bool SessionSupport::Recordable() { return ModeHas(&GameMode::Recordable); }

bool SessionSupport::ScoresPoints() { return ModeHas(&GameMode::ScoresPoints); }

bool SessionSupport::Untimed() { return ModeHas(&GameMode::Untimed); }

bool SessionSupport::PracticeHitCue() { return ModeHas(&GameMode::PracticeHitCue); }

bool SessionSupport::CountsStatistics() { return ModeHas(&GameMode::CountsStatistics); }

bool SessionSupport::AppliesFines() { return ModeHas(&GameMode::AppliesFines); }

bool SessionSupport::IsPractice() { return GameMode::IsPracticeRunning(); }

StatisticsStorage* SessionSupport::CountedStatistics() {
    // Null unless the mode counts statistics and game data is loaded, so CountSkillUse then does
    // nothing.
    return CountsStatistics() && DataStorage::GameData ? &DataStorage::GameData->Stats : nullptr;
}

void SessionSupport::CountSkillUse() {
    if (StatisticsStorage* stats = CountedStatistics()) stats->TotalSkillsUsed.Value += 1;
}

float SessionSupport::RoundToHundredths(float value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

void SessionSupport::Play(wembric::SoundManager& manager, const std::string& file, float pitch) {
    manager.Play(file, false, 0, pitch, 100, 0);
}

void SessionSupport::PlayAt(const std::string& file, int32_t x, int32_t y, float pitch) {
    // PlayAt and LoopAt differ only in the loop flag; only LoopAt returns the slot, so a one-off
    // positional sound cannot be stopped later.
    WorldSounds().Play2D(file, x, y, false, 0, pitch, 100, 0, false);
}

std::shared_ptr<wembric::SoundManagerSlot> SessionSupport::LoopAt(const std::string& file, int32_t x, int32_t y,
                                                                   float pitch) {
    return WorldSounds().Play2D(file, x, y, true, 0, pitch, 100, 0, false);
}

void SessionSupport::DestroySlot(std::shared_ptr<wembric::SoundManagerSlot>& slot) {
    if (!slot) return;
    // The slot is destroyed and then reset, so the caller's pointer ends empty and a repeated call
    // returns early.
    slot->Destroy(true);
    slot.reset();
}

void SessionSupport::SetGameSoundsVolume(float volume) {
    // Only the world and object managers change; GameScreenClass sets both to zero when play
    // begins.
    WorldSounds().SetVolume(volume);
    ObjectSounds().SetVolume(volume);
}

void SessionSupport::MoveListeners(float x, float y) {
    // The two managers get the same listener position, so their positional sounds follow the same
    // point.
    WorldSounds().UpdateListenerPosition(x, y, false);
    ObjectSounds().UpdateListenerPosition(x, y, false);
}

void SessionSupport::ApplyPanMode(bool ballView) { Globals::ApplyPanMode(ballView); }

}  // namespace vantorel
