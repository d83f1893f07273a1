/*
 * Creates the game's window and turns the window layer's events into framework events: quit,
 * focus, keys, text and mouse buttons. It also follows switches of speech back end. QueueSwitch
 * collects switches from any thread under a lock. FollowQueuedSwitches drains them on the main
 * thread, either at the start of PollEvents or at once when the switch is raised there.
 * OnScreenReaderSwitched keeps at most one Ctrl interrupter on Keyboard::KeyDown and grabs the
 * keyboard only while JAWS is the back end.
 */
#include "framework/input/GameWindow.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Game.h"
#include "framework/input/Keyboard.h"
#include "framework/input/Mouse.h"
#include "framework/speech/Speech.h"

namespace wembric {

// The thread that constructs the window is taken as the main thread; QueueSwitch compares against
// it.
GameWindow::GameWindow(wembric::Game& game) : Game(&game), mainThread_(std::this_thread::get_id()) {
    auto& system = platform::Sdl3();
    // When the game has no title, null is passed to the window layer.
    Handle = system.CreateWindow(game.Title ? game.Title->c_str() : nullptr, true, true);
    // The throw comes before the speech subscription, so a failed window leaves nothing
    // subscribed.
    if (!Handle) throw WindowUnavailableException("The game's window could not be created: " + system.GetError());
    system.ShowWindow(Handle);
    system.RaiseWindow(Handle);
    system.FillWindow(Handle, 0);
    // The handler captures this, which is why the destructor must unsubscribe before the window
    // goes away.
    switchSubscription_ = Speech::ScreenReaderSwitched.Subscribe(
        [this](orvatel::ScreenReaderSwitchedEventArgs args) { QueueSwitch(args); });
    system.SetHint("SDL_ALLOW_ALT_TAB_WHILE_GRABBED", "true");
}

GameWindow::~GameWindow() {
    Speech::ScreenReaderSwitched.Unsubscribe(switchSubscription_);
    if (interrupterSubscription_) Keyboard::KeyDown.Unsubscribe(*interrupterSubscription_);
}

void GameWindow::PollEvents() {
    // Queued switches are followed before any key event is raised, so the KeyDown handlers match
    // the current back end.
    FollowQueuedSwitches();
    auto& system = platform::Sdl3();
    platform::WindowEvent event;
    while (system.PollEvent(event)) {
        switch (event.Type) {
            case platform::EventType::Quit:
                QuitRequested.Invoke(this);
                Game->ExitRequested = true;
                break;
            case platform::EventType::WindowFocusGained:
                FocusGained.Invoke(this);
                break;
            case platform::EventType::WindowFocusLost:
                FocusLost.Invoke(this);
                // Resetting the layer's keyboard and marking a change makes the next
                // Keyboard::Update reload the state, so keys held while focus left do not stay
                // down.
                system.ResetKeyboard();
                Keyboard::MarkChanged();
                break;
            case platform::EventType::KeyDown:
                Keyboard::MarkChanged();
                // The repeat flag is stored only for scancodes inside the array. KeyDown is still
                // raised for every scancode.
                if (event.Repeat && event.Scancode >= 0 && event.Scancode < platform::ScancodeCount) {
                    Keyboard::RepeatedKeys[static_cast<std::size_t>(event.Scancode)] = true;
                }
                Keyboard::KeyDown.Invoke(static_cast<WbKeys>(event.Scancode));
                break;
            case platform::EventType::KeyUp:
                Keyboard::MarkChanged();
                Keyboard::KeyUp.Invoke(static_cast<WbKeys>(event.Scancode));
                break;
            case platform::EventType::TextInput:
                // Each text event replaces the previous one, so of several in one poll only the
                // last remains until Keyboard::Update clears it.
                Keyboard::TextInput = event.Text;
                break;
            case platform::EventType::MouseButtonDown:
            case platform::EventType::MouseButtonUp:
                // Button numbers outside 1 to 5 are dropped by Mouse::SetButton.
                Mouse::SetButton(event.Button, event.Type == platform::EventType::MouseButtonDown);
                break;
            case platform::EventType::Other:
                break;
        }
    }
}

void GameWindow::ShowMessageBox(const std::string& title, const std::string& message) {
    // Empty strings reach the window layer as null.
    platform::Sdl3().ShowSimpleMessageBox(title.empty() ? nullptr : title.c_str(),
                                          message.empty() ? nullptr : message.c_str());
}

void GameWindow::ShowMessageBoxFor(const std::string& title, const std::string& message,
                                   std::chrono::milliseconds limit) {
    platform::Sdl3().ShowSimpleMessageBoxFor(title.empty() ? nullptr : title.c_str(),
                                             message.empty() ? nullptr : message.c_str(), limit);
}

namespace {

// True only for the system voice and Speech Dispatcher, the back ends that Ctrl silences through
// Interrupter.
bool StoppedByCtrl(orvatel::ScreenReaderType type) {
    return type == orvatel::ScreenReaderType::SAPI || type == orvatel::ScreenReaderType::SpeechDispatcher;
}

}  // namespace

void GameWindow::OnScreenReaderSwitched(const orvatel::ScreenReaderSwitchedEventArgs& args) {
    // At most one interrupter subscription: a switch between two Ctrl-stopped back ends renews it.
    if (interrupterSubscription_) Keyboard::KeyDown.Unsubscribe(*interrupterSubscription_);
    // Clearing the optional stops the destructor from unsubscribing a token that was already
    // removed.
    interrupterSubscription_.reset();
    if (StoppedByCtrl(args.NewType)) {
        interrupterSubscription_ = Keyboard::KeyDown.Subscribe([this](WbKeys key) { Interrupter(key); });
    }
    // The grab is released only when leaving JAWS, so a switch between two other back ends leaves
    // the grab untouched.
    if (args.NewType == orvatel::ScreenReaderType::Jaws) {
        platform::Sdl3().SetWindowKeyboardGrab(Handle, true);
    } else if (args.OldType == orvatel::ScreenReaderType::Jaws) {
        platform::Sdl3().SetWindowKeyboardGrab(Handle, false);
    }
}

void GameWindow::QueueSwitch(const orvatel::ScreenReaderSwitchedEventArgs& args) {
    // The reaction subscribes to keyboard events and calls the window layer, which belong to the
    // main thread; a switch raised on another thread (a worker that speaks) waits for it.
    {
        std::lock_guard lock(switchLock_);
        queuedSwitches_.push_back(args);
    }
    // Off the main thread, the queued switch waits for the next PollEvents.
    if (std::this_thread::get_id() == mainThread_) FollowQueuedSwitches();
}

void GameWindow::FollowQueuedSwitches() {
    std::vector<orvatel::ScreenReaderSwitchedEventArgs> switches;
    {
        std::lock_guard lock(switchLock_);
        // Swapping under the lock and handling outside it means QueueSwitch, if called while the
        // switches are followed, does not block on the lock.
        switches.swap(queuedSwitches_);
    }
    for (const auto& args : switches) OnScreenReaderSwitched(args);
}

void GameWindow::Interrupter(WbKeys key) {
    // Only the left or right Ctrl key stops speech.
    if (key != WbKeys::LCTRL && key != WbKeys::RCTRL) return;
    Speech::UseOutput([](orvatel::AdaptiveSpeechOutput& output) {
        // The back end is checked again at key time, because it may have changed since the
        // interrupter was subscribed.
        if (StoppedByCtrl(output.CurrentType()) && output.CurrentScreenReader()) output.CurrentScreenReader()->Stop();
    });
}

}  // namespace wembric
