// The one window: full-screen, black, drawn once. It holds keyboard focus, drains the window
// layer's events once a frame, raises its quit and focus events and feeds Keyboard and Mouse.
#pragma once

#include <string>

#include "framework/core/Event.h"
#include "framework/platform/WindowSystem.h"

namespace wembric {

class Game;

class GameWindow {
public:
    explicit GameWindow(wembric::Game& game);

    wembric::Game* Game;
    Event<GameWindow*> FocusGained;
    Event<GameWindow*> FocusLost;
    Event<GameWindow*> QuitRequested;
    platform::WindowHandle* Handle = nullptr;

    // Drains the event queue; called once a frame before the timers and the game's update.
    void PollEvents();
    // A modal information message box; without a display it fails silently.
    static void ShowMessageBox(const std::string& title, const std::string& message);
};

}  // namespace wembric
