// The keys the framework knows. Each value is the window layer's scancode of that key; key maps
// store the number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wembric {

enum class WbKeys : int32_t {
    UNKNOWN = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    D1 = 30, D2, D3, D4, D5, D6, D7, D8, D9, D0,
    RETURN = 40, ESCAPE, BACKSPACE, TAB, SPACE, MINUS, EQUALS, LEFTBRACKET, RIGHTBRACKET, BACKSLASH,
    SEMICOLON = 51, APOSTROPHE, GRAVE, COMMA, PERIOD, SLASH, CAPSLOCK,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PRINTSCREEN = 70, SCROLLLOCK, PAUSE, INSERT, HOME, PAGEUP, DELETE, END, PAGEDOWN,
    RIGHT = 79, LEFT, DOWN, UP,
    NUMLOCKCLEAR = 83, KP_DIVIDE, KP_MULTIPLY, KP_MINUS, KP_PLUS, KP_ENTER,
    KP_1 = 89, KP_2, KP_3, KP_4, KP_5, KP_6, KP_7, KP_8, KP_9, KP_0, KP_PERIOD, KP_DELETE,
    APPLICATION = 101,
    MUTE = 127, VOLUMEUP, VOLUMEDOWN,
    LCTRL = 224, LSHIFT, LALT, LGUI, RCTRL, RSHIFT, RALT, RGUI,
};

// The member name of a key ("RETURN"), or nothing for a value without a member.
std::optional<std::string_view> WbKeysName(WbKeys key);
// The key of a member name, matched exactly.
std::optional<WbKeys> WbKeysFromName(std::string_view name);
// Number of members (109).
int WbKeysCount();

}  // namespace wembric
