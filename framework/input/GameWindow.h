// The one window: full-screen, black, drawn once. It holds keyboard focus, drains the window
// layer's events once a frame, raises its quit and focus events and feeds Keyboard and Mouse.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Event.h"
#include "framework/input/WbKeys.h"
#include "framework/platform/WindowSystem.h"
#include "framework/speech/ScreenReaderType.h"

namespace wembric {

class Game;

class GameWindow {
public:
    explicit GameWindow(wembric::Game& game);
    // Leaves the speech and keyboard events it subscribed to.
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    wembric::Game* Game;
    Event<GameWindow*> FocusGained;
    Event<GameWindow*> FocusLost;
    Event<GameWindow*> QuitRequested;
    platform::WindowHandle* Handle = nullptr;

    // Drains the event queue; called once a frame before the timers and the game's update.
    void PollEvents();
    // A modal information message box; without a display it fails silently.
    static void ShowMessageBox(const std::string& title, const std::string& message);
    // The same box, closed unanswered once the limit passes; returns by then at the latest.
    static void ShowMessageBoxFor(const std::string& title, const std::string& message,
                                  std::chrono::milliseconds limit);

    // Follows a switch of speech back end: with the system voice or Speech Dispatcher Ctrl
    // silences speech (screen readers handle Ctrl themselves); with JAWS the keyboard is grabbed.
    // Main thread only; a switch made while another thread speaks is followed at the next
    // PollEvents, in the order the switches happened.
    void OnScreenReaderSwitched(const orvatel::ScreenReaderSwitchedEventArgs& args);
    // Keyboard.KeyDown handler: Ctrl stops the system voice or Speech Dispatcher.
    void Interrupter(WbKeys key);

private:
    // Queues a switch and, on the main thread, follows every queued one.
    void QueueSwitch(const orvatel::ScreenReaderSwitchedEventArgs& args);
    void FollowQueuedSwitches();

    std::thread::id mainThread_;
    std::mutex switchLock_;
    std::vector<orvatel::ScreenReaderSwitchedEventArgs> queuedSwitches_;
    Event<orvatel::ScreenReaderSwitchedEventArgs>::Token switchSubscription_ = 0;
    std::optional<Event<WbKeys>::Token> interrupterSubscription_;
};

}  // namespace wembric
