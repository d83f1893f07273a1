// Game1: Vantorel's game object on the framework's Game. Its one-time set-up takes the
// single-instance lock, loads the key configuration, the options, the themes and the language, and
// shows the first screen; its per-frame work updates the top screen and, once the game data is
// loaded, counts the total time, renews the lock every 5 seconds, saves the game data in the
// background every 5 minutes outside sessions and keeps the coins in range.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "framework/core/Game.h"
#include "framework/core/GameInstance.h"
#include "framework/core/Timers.h"

namespace vantorel {

// Holds the lock's renewal timer in a base listed before Game, so that the timer is made (and
// registered with the frame-delta timers) before the window layer starts.
struct Game1InstanceCheck {
    // Frame time since the last renewal of the single-instance lock.
    wembric::DeltaBasedTimer InstanceCheckTimer;
};

class Game1 : public Game1InstanceCheck, public wembric::Game {
public:
    // The lock's renewal period, in whole milliseconds of frame time.
    static constexpr int InstanceCheckPeriodMs = 5000;
    // The background save's period, in milliseconds of wall-clock time.
    static constexpr int AutosavePeriodMs = 300000;
    static constexpr int32_t MaximumCoins = 1000000000;
    // The pause before the first-run language menu.
    static constexpr int FirstLanguageMenuDelayMs = 800;

    // The single-instance lock, taken by Initialize and held for the whole run.
    static inline std::unique_ptr<wembric::GameInstance> InstanceLock;

    // Wall-clock time since the last background save; started by Initialize.
    wembric::DateBasedTimer AutosaveTimer;

    // One-time set-up before the run loop. A second running instance ends the program with
    // "Error" / "Another game instance is already running" and exit code 0; a lock that cannot be
    // had for another reason ends it with "Error" / "The game cannot start: <why>." and exit code
    // 1. Once the lock is held, the temporary files of saves killed before their rename are removed from the folders
    // the game writes.
    void Initialize() override;
    // The frame's work: modifier keys, the top screen, the sound-manager recorders, then the
    // per-frame work on the game data.
    void Update(float ms) override;
    // Loads the audio-form themes of "data/themes" (".wth" files under the theme password).
    void SetupThemes();
    // The language menu while no language was chosen, or when the chosen pack can no longer be
    // loaded (the failure is logged; the stored choice stays until the player chooses); otherwise
    // loads the chosen language pack (with the English fallback for cultures other than "ru" and
    // "en") and shows the welcome menu at the first launch, the logo after that.
    void ShowFirstScreen();
    // Loads the game data, sets up the positional sounds, pushes the main menu and starts the menu
    // music; called when the logo screen closes.
    void OpenMainMenu();
    // The window's quit handler: saves the game data once it is loaded.
    void SaveOnClose();

    // The game object the start-up made (Globals::Game); std::logic_error before it is set or when
    // it is not a Game1.
    static Game1& Instance();

private:
    // Removes what writes killed before their rename left of the options, the game data, the key
    // configuration, recordings and error logs; nothing else in those folders.
    static void RemoveWriteLeftovers();
    // Steps 5 to 8 of the frame: total time, lock renewal, background save, coins.
    void UpdateGameData(float ms);
    // Loads the chosen language pack with its fallback; false, with the failure logged, when it
    // cannot be loaded.
    static bool LoadChosenLanguage(const std::string& name);
    // Writes a failure the game goes on after to standard error and to the error log.
    static void LogFailure(std::exception_ptr failure);
};

}  // namespace vantorel
