/*
 * Holds the shared keyboard state and rolls it over once a frame. GameWindow::PollEvents marks
 * changes and repeats and raises KeyDown and KeyUp. Keyboard::Update then copies current to
 * previous, reloads from the window layer only after a change, and applies the cancelled presses.
 */
#include "framework/input/Keyboard.h"

#include "framework/input/KeyNames.h"

namespace wembric {

Keyboard::State Keyboard::PreviousState{};
Keyboard::State Keyboard::CurrentState{};
Keyboard::State Keyboard::RepeatedKeys{};
std::string Keyboard::TextInput;
Event<WbKeys> Keyboard::KeyDown;
Event<WbKeys> Keyboard::KeyUp;
bool Keyboard::changed_ = false;
Keyboard::State Keyboard::cancelled_{};

namespace {

bool InRange(WbKeys key) {
    auto code = static_cast<int32_t>(key);
    return code >= 0 && code < platform::ScancodeCount;
}

bool Read(const Keyboard::State& state, WbKeys key) {
    return InRange(key) && state[static_cast<std::size_t>(key)];
}

}  // namespace

// A press is true for a single frame: the key is down now and was up in the previous frame.
bool Keyboard::IsKeyPressed(WbKeys key) { return Read(CurrentState, key) && !Read(PreviousState, key); }

bool Keyboard::IsKeyPressedOrRepeated(WbKeys key) { return IsKeyPressed(key) || Read(RepeatedKeys, key); }

bool Keyboard::IsDown(WbKeys key) { return Read(CurrentState, key); }

bool Keyboard::IsShiftDown() { return IsDown(WbKeys::LSHIFT) || IsDown(WbKeys::RSHIFT); }
bool Keyboard::IsCtrlDown() { return IsDown(WbKeys::LCTRL) || IsDown(WbKeys::RCTRL); }
bool Keyboard::IsAltDown() { return IsDown(WbKeys::LALT) || IsDown(WbKeys::RALT); }
bool Keyboard::IsWinDown() { return IsDown(WbKeys::LGUI) || IsDown(WbKeys::RGUI); }

void Keyboard::Update() {
    // Copying before the reload is what makes a press visible for exactly one frame.
    PreviousState = CurrentState;
    if (!TextInput.empty()) TextInput.clear();
    if (changed_) {
        platform::Sdl3().GetKeyboardState(CurrentState);
        // Repeat flags set during this frame's poll also set changed_, so they are cleared here at
        // the same frame's end.
        RepeatedKeys.fill(false);
        changed_ = false;
    }
    // Cancellations apply after the reload so the reload cannot restore the key. A key polled this
    // frame is reloaded as down, cleared here, and is never seen as pressed.
    for (std::size_t code = 0; code < cancelled_.size(); ++code) {
        if (cancelled_[code]) {
            CurrentState[code] = false;
            cancelled_[code] = false;
        }
    }
}

std::string Keyboard::GetKeyName(WbKeys key) {
    auto member = WbKeysName(key);
    // A value with no member is spoken as its number; the value 3, for example, gives "3".
    if (!member) return std::to_string(static_cast<int32_t>(key));
    if (auto text = KeyNames().Find(*member)) return *text;
    return std::string(*member);
}

void Keyboard::MarkChanged() { changed_ = true; }

void Keyboard::CancelPendingPress(WbKeys key) {
    if (InRange(key)) cancelled_[static_cast<std::size_t>(key)] = true;
}

void Keyboard::Reset() {
    PreviousState.fill(false);
    CurrentState.fill(false);
    RepeatedKeys.fill(false);
    cancelled_.fill(false);
    TextInput.clear();
    KeyDown.Clear();
    KeyUp.Clear();
    changed_ = false;
}

}  // namespace wembric
