// One key binding: a key with the modifiers it requires, or a set of modifiers alone. A shortcut
// remembers the state of its last checks so that it can tell a press from a hold and a release.
#pragma once

#include <cstdint>
#include <string>

#include "framework/input/WbKeys.h"

namespace wembric {

class KeyAction;

// How a shortcut fires: once when its key goes down, or in every frame its combination is held.
enum class KeyPressCheckMethod : int32_t { CheckPress = 0, CheckDown = 1 };

// The modifier bits shared by KeyShortcut::ShortcutFlags and KeyMap::ModifierState.
namespace KeyModifiers {
inline constexpr int32_t LeftAlt = 0x1;
inline constexpr int32_t LeftWin = 0x2;
inline constexpr int32_t LeftCtrl = 0x4;
inline constexpr int32_t LeftShift = 0x8;
inline constexpr int32_t RightAlt = 0x10;
inline constexpr int32_t RightWin = 0x20;
inline constexpr int32_t RightCtrl = 0x40;
inline constexpr int32_t RightShift = 0x80;
inline constexpr int32_t Alt = 0x100;
inline constexpr int32_t Win = 0x200;
inline constexpr int32_t Ctrl = 0x400;
inline constexpr int32_t Shift = 0x800;
// Every modifier bit.
inline constexpr int32_t All = 0xFFF;
}  // namespace KeyModifiers

class KeyShortcut {
public:
    // Required modifier bits. Stored files may hold any number, so arithmetic on it is unsigned.
    int32_t ShortcutFlags = 0;
    // The key; UNKNOWN (0) for a shortcut of modifiers alone.
    WbKeys Key = WbKeys::UNKNOWN;
    bool OnlyModifiers = false;
    // The action the shortcut belongs to; null until it is added to one.
    KeyAction* Action = nullptr;
    // Copied from the owning action.
    KeyPressCheckMethod PressCheckMethod = KeyPressCheckMethod::CheckPress;
    // State bits of the last check and of the one before: bit 0 the key, bits 1.. the modifiers.
    int32_t State = 0;
    int32_t PreviousState = 0;
    // A modifiers-only press shortcut fired and waits for its modifiers to be released.
    bool Latched = false;
    // The last check found a release.
    bool ReleasedFlag = false;

    // Equal shortcuts have the same flags and key; the method and the only-modifiers flag don't count.
    bool operator==(const KeyShortcut& other) const {
        return ShortcutFlags == other.ShortcutFlags && Key == other.Key;
    }

    // 1 for the key plus 1 for each modifier group used: ctrl+shift+A and l-ctrl+r-shift+A are 3.
    int Length() const;
    // The set modifiers in bit order, then the key's spoken name, joined by "+" ("ctrl+shift+A").
    std::string ToString() const;
    // True when this keyed shortcut is satisfied whenever `other` is: same key and no required
    // modifier that `other` does not imply. A modifiers-only shortcut is never covered.
    bool IsCoveredBy(const KeyShortcut& other) const;
    // Checks the shortcut against this frame's keys and modifiers; true when it fires. Also sets
    // ReleasedFlag.
    bool Check();
};

}  // namespace wembric
