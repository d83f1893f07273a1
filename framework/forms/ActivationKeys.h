// The keys that activate a control: Return, Space and keypad Enter, pressed in this frame.
#pragma once

#include "framework/input/Keyboard.h"

namespace wembric {

inline bool ActivationKeyPressed() {
    return Keyboard::IsKeyPressed(WbKeys::RETURN) || Keyboard::IsKeyPressed(WbKeys::SPACE) ||
           Keyboard::IsKeyPressed(WbKeys::KP_ENTER);
}

}  // namespace wembric
