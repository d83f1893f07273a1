// Mouse buttons 1 to 5 (left, middle, right, two extras), kept up to date by the window. Nothing in
// the program reads them; they exist so a game can.
#pragma once

#include <array>

namespace wembric {

class Mouse {
public:
    static std::array<bool, 5> CurrentState;
    static std::array<bool, 5> PreviousState;

    // Sets a button's state from a window event; other buttons are ignored.
    static void SetButton(int button, bool down);
    // End-of-frame step: the previous state catches up after a change.
    static void Update();
    static void Reset();

private:
    static bool changed_;
};

}  // namespace wembric
