// The helpers every part of a game session shares: the session's screen, states, process and key
// actions, its room (grid, balls, objects, shots) and its point counter. They reach the shared
// objects the session plays through, read the options and the progress it depends on (with
// defaults before they are loaded), ask the running mode's flags, count the statistics the mode
// counts, round volumes and pitches, and play the session's one-off sounds and loops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace wembric {
class Game;
class ScreenStack;
class Sound;
class SoundManager;
class SoundManagerSlot;
}  // namespace wembric

namespace vantorel {

class GameDataStorage;
class GamePointCounter;
class OptionsStorage;
class StatisticsStorage;

class SessionSupport {
public:
    // The frames per second every per-frame rate is divided by: the game object's, or 120 before it
    // exists.
    static float FramesPerSecond();
    // The game object; std::logic_error before the start-up sets it.
    static wembric::Game& TheGame();
    // The game's screen stack.
    static wembric::ScreenStack& Screens();

    static wembric::SoundManager& MenuSounds();
    static wembric::SoundManager& InterfaceSounds();
    static wembric::SoundManager& WorldSounds();
    static wembric::SoundManager& ObjectSounds();
    static wembric::Sound& Music();
    static GamePointCounter& PointCounter();
    // The loaded options, or the defaults while none are loaded.
    static const OptionsStorage& Options();
    // The loaded game data; std::logic_error before it is loaded.
    static GameDataStorage& GameData();
    // The leader aura's multiplier of positive points; 1 while no game data is loaded.
    static double LeaderAuraBonus();
    // The fewest objects the room keeps: 25 plus the bought upgrade levels (25 without game data).
    static int32_t MinObjectsOnField();
    // Whether the mine can be spawned.
    static bool MineUnlocked();

    // The running mode's flags; all false outside a session.
    static bool Recordable();
    static bool ScoresPoints();
    static bool Untimed();
    static bool PracticeHitCue();
    static bool CountsStatistics();
    static bool AppliesFines();
    static bool IsPractice();
    // The statistics to grow: null unless the running mode counts them and game data is loaded.
    static StatisticsStorage* CountedStatistics();
    // A skill was used: TotalSkillsUsed grows when the mode counts statistics.
    static void CountSkillUse();

    // Rounded to two decimals, halves to even.
    static float RoundToHundredths(float value);

    // Plays a file once on a manager: centred, volume 100, from its start.
    static void Play(wembric::SoundManager& manager, const std::string& file, float pitch = 100);
    // Plays a file once on the world sounds at column x, row y (volume 100, from its start).
    static void PlayAt(const std::string& file, int32_t x, int32_t y, float pitch = 100);
    // Starts a loop on the world sounds at column x, row y.
    static std::shared_ptr<wembric::SoundManagerSlot> LoopAt(const std::string& file, int32_t x, int32_t y,
                                                             float pitch);
    // Destroys the slot (its event raised) when there is one, and forgets it.
    static void DestroySlot(std::shared_ptr<wembric::SoundManagerSlot>& slot);
    // Gives the world and the object sounds the same volume.
    static void SetGameSoundsVolume(float volume);
    // Moves the listener of the world and the object sounds.
    static void MoveListeners(float x, float y);
    // The stereo set-up of the positional sounds for the ball view on or off.
    static void ApplyPanMode(bool ballView);
};

}  // namespace vantorel
