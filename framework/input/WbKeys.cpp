/*
 * Pairs each WbKeys member with its name in one table. Lookups in either direction scan that table
 * linearly, and the count is its size.
 */
#include "framework/input/WbKeys.h"

#include <array>
#include <utility>

namespace wembric {

namespace {

using Entry = std::pair<WbKeys, std::string_view>;

// The #name stringizing makes KEY(A) produce {WbKeys::A, "A"}, so the name can never drift from
// its value.
#define KEY(name) Entry{WbKeys::name, #name}
constexpr std::array members = {
    KEY(UNKNOWN), KEY(A), KEY(B), KEY(C), KEY(D), KEY(E), KEY(F), KEY(G), KEY(H), KEY(I), KEY(J),
    KEY(K), KEY(L), KEY(M), KEY(N), KEY(O), KEY(P), KEY(Q), KEY(R), KEY(S), KEY(T), KEY(U),
    KEY(V), KEY(W), KEY(X), KEY(Y), KEY(Z), KEY(D1), KEY(D2), KEY(D3), KEY(D4), KEY(D5),
    KEY(D6), KEY(D7), KEY(D8), KEY(D9), KEY(D0), KEY(RETURN), KEY(ESCAPE), KEY(BACKSPACE),
    KEY(TAB), KEY(SPACE), KEY(MINUS), KEY(EQUALS), KEY(LEFTBRACKET), KEY(RIGHTBRACKET),
    KEY(BACKSLASH), KEY(SEMICOLON), KEY(APOSTROPHE), KEY(GRAVE), KEY(COMMA), KEY(PERIOD),
    KEY(SLASH), KEY(CAPSLOCK), KEY(F1), KEY(F2), KEY(F3), KEY(F4), KEY(F5), KEY(F6), KEY(F7),
    KEY(F8), KEY(F9), KEY(F10), KEY(F11), KEY(F12), KEY(PRINTSCREEN), KEY(SCROLLLOCK),
    KEY(PAUSE), KEY(INSERT), KEY(HOME), KEY(PAGEUP), KEY(DELETE), KEY(END), KEY(PAGEDOWN),
    KEY(RIGHT), KEY(LEFT), KEY(DOWN), KEY(UP), KEY(NUMLOCKCLEAR), KEY(KP_DIVIDE),
    KEY(KP_MULTIPLY), KEY(KP_MINUS), KEY(KP_PLUS), KEY(KP_ENTER), KEY(KP_1), KEY(KP_2),
    KEY(KP_3), KEY(KP_4), KEY(KP_5), KEY(KP_6), KEY(KP_7), KEY(KP_8), KEY(KP_9), KEY(KP_0),
    KEY(KP_PERIOD), KEY(KP_DELETE), KEY(APPLICATION), KEY(MUTE), KEY(VOLUMEUP),
    KEY(VOLUMEDOWN), KEY(LCTRL), KEY(LSHIFT), KEY(LALT), KEY(LGUI), KEY(RCTRL), KEY(RSHIFT),
    KEY(RALT), KEY(RGUI),
};
#undef KEY

}  // namespace

// Returns the first match. A value with no member, such as 1, gives nullopt.
std::optional<std::string_view> WbKeysName(WbKeys key) {
    for (const auto& [value, name] : members) {
        if (value == key) return name;
    }
    return std::nullopt;
}

// The match is case-sensitive, so "return" finds nothing while "RETURN" finds WbKeys::RETURN.
std::optional<WbKeys> WbKeysFromName(std::string_view name) {
    for (const auto& [value, member] : members) {
        if (member == name) return value;
    }
    return std::nullopt;
}

// Counts the table's entries, so a member added to the enum but not to the table is neither
// counted nor named.
int WbKeysCount() { return static_cast<int>(members.size()); }

}  // namespace wembric
