// Small helpers the session's screen, states, process and key actions share: the shared objects
// they play through, the running mode's flags and the rounding of volumes and pitches. Internal to
// game/session.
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
    static OptionsStorage& Options();
    // The loaded game data; std::logic_error before it is loaded.
    static GameDataStorage& GameData();

    // The running mode's flags; all false outside a session.
    static bool Recordable();
    static bool ScoresPoints();
    static bool Untimed();
    static bool PracticeHitCue();
    static bool CountsStatistics();
    static bool IsPractice();

    // Rounded to two decimals, halves to even.
    static float RoundToHundredths(float value);

    // Plays a file once on a manager: centred, volume 100, from its start.
    static void Play(wembric::SoundManager& manager, const std::string& file, float pitch = 100);
    // Plays a file once on the world sounds at column x, row y.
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
