// Game: the framework's base of the application object. It starts the window layer, owns the
// window and the screen stack, and runs the one loop of the main thread: events, frame-delta
// timers, the game's update, the audio engine's update, the keyboard roll-over, then the sleep.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/FrameLimiter.h"
#include "framework/screens/ScreenStack.h"

namespace wembric {

class GameWindow;

class Game {
public:
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::unique_ptr<GameWindow> Window;
    ScreenStack Screens;
    std::optional<std::string> Title;
    uint32_t FramesPerSecond = 60;
    bool ExitRequested = false;

    // The per-frame game logic; ms is the time since the previous frame.
    virtual void Update(float ms) = 0;
    // One-time set-up, called by the game's start-up before Run.
    virtual void Initialize() = 0;

    // The main loop. It never returns: the process ends in EndFrame once ExitRequested is set.
    [[noreturn]] void Run();
    // One turn of the loop with the given pacing (Run's body; tests step frames with it).
    void RunFrame(FrameLimiter& limiter);
    // End of frame: exit when requested, else the engine's update and the key roll-over.
    void EndFrame();

    // Appends the program folder's sub-folder to the native-library search path, unless the path
    // holds it already.
    static void AddNativeLibraryPath(const std::string& directory);
};

}  // namespace wembric
