// Per-frame keyboard state by scancode. CurrentState is valid for this frame, PreviousState is last
// frame's; a consumer that handles a press takes it by writing false into CurrentState, so no later
// code in the same frame sees it. Key codes outside the arrays are never down and never pressed.
#pragma once

#include <array>
#include <string>

#include "framework/core/Event.h"
#include "framework/input/WbKeys.h"
#include "framework/platform/WindowSystem.h"

namespace wembric {

class Keyboard {
public:
    using State = std::array<bool, platform::ScancodeCount>;

    static State PreviousState;
    static State CurrentState;
    static State RepeatedKeys;
    static std::string TextInput;
    static Event<WbKeys> KeyDown;
    static Event<WbKeys> KeyUp;

    static bool IsKeyPressed(WbKeys key);
    static bool IsKeyPressedOrRepeated(WbKeys key);
    static bool IsDown(WbKeys key);
    static bool IsShiftDown();
    static bool IsCtrlDown();
    static bool IsAltDown();
    static bool IsWinDown();

    // End-of-frame roll-over: previous = current, text cleared, state reloaded after key events.
    static void Update();
    // The spoken name of a key in the current culture.
    static std::string GetKeyName(WbKeys key);

    // Marks that key events arrived, so the next roll-over reloads the window layer's state.
    static void MarkChanged();
    // Cancels a press whose key-down event was already polled: at the next roll-over the key is
    // taken, exactly as if a consumer had cleared it in the frame where it shows as pressed.
    static void CancelPendingPress(WbKeys key);

    // Tests: every state cleared and every subscriber removed.
    static void Reset();

private:
    static bool changed_;
    static State cancelled_;
};

}  // namespace wembric
