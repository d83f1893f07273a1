/*
 * Records mouse buttons 1 to 5 from window events and rolls the previous state forward only when a
 * button changed since the last Update.
 */
#include "framework/input/Mouse.h"

namespace wembric {

std::array<bool, 5> Mouse::CurrentState{};
std::array<bool, 5> Mouse::PreviousState{};
bool Mouse::changed_ = false;

void Mouse::SetButton(int button, bool down) {
    // The button number is one-based, so button 1 is stored at index 0.
    if (button < 1 || button > 5) return;
    CurrentState[static_cast<std::size_t>(button - 1)] = down;
    changed_ = true;
}

void Mouse::Update() {
    if (!changed_) return;
    changed_ = false;
    PreviousState = CurrentState;
}

void Mouse::Reset() {
    CurrentState.fill(false);
    PreviousState.fill(false);
    changed_ = false;
}

}  // namespace wembric
