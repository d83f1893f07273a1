/*
 * Length, ToString and IsCoveredBy read only the flags and the key. Check combines them with
 * KeyMap::ModifierState, which must already hold this frame's modifiers, and with the keyboard's
 * key state. Between calls it keeps State, PreviousState, Latched and ReleasedFlag, and these tell
 * a first press from a hold and a release.
 */
#include "framework/keys/KeyShortcut.h"

#include "framework/input/Keyboard.h"
#include "framework/keys/KeyMap.h"

namespace wembric {

namespace {

struct ModifierText {
    uint32_t Bit;
    const char* Text;
};

// The order of this table is the order in which ToString writes modifiers: left ones, then right
// ones, then either-side ones.
constexpr ModifierText ModifierTexts[] = {
    {0x1, "l-alt"},   {0x2, "l-win"},   {0x4, "l-ctrl"},  {0x8, "l-shift"},
    {0x10, "r-alt"},  {0x20, "r-win"},  {0x40, "r-ctrl"}, {0x80, "r-shift"},
    {0x100, "alt"},   {0x200, "win"},   {0x400, "ctrl"},  {0x800, "shift"},
};

// Each group's left, right and either-side bits.
constexpr uint32_t ModifierGroups[] = {0x111, 0x222, 0x444, 0x888};

uint32_t Bits(int32_t flags) { return static_cast<uint32_t>(flags); }

// An either-side bit also admits the left and the right key of its group.
uint32_t Widened(uint32_t flags) {
    // For example, ctrl (0x400) widens to 0x444, so it also admits l-ctrl and r-ctrl.
    if (flags & 0x100) flags |= 0x11;
    if (flags & 0x200) flags |= 0x22;
    if (flags & 0x400) flags |= 0x44;
    if (flags & 0x800) flags |= 0x88;
    return flags;
}

}  // namespace

int KeyShortcut::Length() const {
    int length = Key != WbKeys::UNKNOWN ? 1 : 0;
    // A group counts once whichever of its bits are set: l-ctrl+r-ctrl+A (0x44) has length 2.
    for (uint32_t group : ModifierGroups) {
        if (Bits(ShortcutFlags) & group) ++length;
    }
    return length;
}

std::string KeyShortcut::ToString() const {
    std::string text;
    auto append = [&text](const std::string& part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    for (const auto& modifier : ModifierTexts) {
        if (Bits(ShortcutFlags) & modifier.Bit) append(modifier.Text);
    }
    if (Key != WbKeys::UNKNOWN) append(Keyboard::GetKeyName(Key));
    return text;
}

bool KeyShortcut::IsCoveredBy(const KeyShortcut& other) const {
    // Only other's flags are widened. l-ctrl+A (0x4) is covered by ctrl+A, whose 0x400 widens to
    // 0x444. But ctrl+A is not covered by l-ctrl+A, because 0x400 & ~0x4 is not zero.
    if (Key != other.Key || Key == WbKeys::UNKNOWN) return false;
    return (Bits(ShortcutFlags) & ~Widened(Bits(other.ShortcutFlags))) == 0;
}

bool KeyShortcut::Check() {
    PreviousState = State;
    const uint32_t flags = Bits(ShortcutFlags);
    // Only the required modifiers are kept, so extra held modifiers never block a shortcut. They
    // are shifted up one place so that bit 0 can hold the key.
    uint32_t state = (Bits(KeyMap::ModifierState) & flags) << 1;
    bool keyBit = false;
    if (OnlyModifiers) {
        // With no key, the key bit stands for "not latched", so the shortcut counts as pressed
        // only until it latches.
        keyBit = !Latched;
    } else if (PressCheckMethod == KeyPressCheckMethod::CheckPress) {
        keyBit = Keyboard::IsKeyPressed(Key);
    } else {
        keyBit = Keyboard::IsDown(Key);
    }
    state |= keyBit ? 1u : 0u;
    State = static_cast<int32_t>(state);

    // need holds every required modifier plus the key bit. For flags 0x404 it is 0x809.
    const uint32_t need = flags * 2u + 1u;
    const bool wasLatched = Latched;
    const bool pressed = !wasLatched && (state & need) == need;
    // Only a modifiers-only press shortcut latches, so it fires once per hold instead of every
    // frame.
    if (pressed && OnlyModifiers && PressCheckMethod == KeyPressCheckMethod::CheckPress) Latched = true;

    ReleasedFlag = false;
    const bool heldBefore = (Bits(PreviousState) & need) == need;
    // A hold shortcut is released when it was fully held at the last check and no longer is. A
    // latched shortcut is released once all its tracked bits are clear. A keyed press shortcut
    // never sets ReleasedFlag.
    const bool heldReleased = PressCheckMethod == KeyPressCheckMethod::CheckDown && heldBefore && !pressed && !Latched;
    const bool latchReleased = state == 0 && Latched;
    if (heldReleased || latchReleased) {
        ReleasedFlag = true;
        Latched = false;
    }
    return pressed;
}

}  // namespace wembric
