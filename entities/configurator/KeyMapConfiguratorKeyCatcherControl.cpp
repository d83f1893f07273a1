/*
 * Catches one key for a new shortcut. Return in Update calls startCatching, which subscribes
 * setResult to Keyboard::KeyDown. The first non-modifier key ends catching through keySet, which
 * drops that subscription. The caught press is removed from the keyboard state, and a second
 * KeyDown and KeyUp pair swallows its repeats until release or a fresh press. The destructor
 * leaves whatever subscriptions are still held.
 */
#include "entities/configurator/KeyMapConfiguratorKeyCatcherControl.h"

#include "entities/configurator/KeyMapConfiguratorInterface.h"
#include "framework/input/Keyboard.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

// Every key whose code lies from LCTRL to RGUI counts as a modifier, so this relies on those keys
// being contiguous in WbKeys.
bool IsModifierKey(WbKeys key) { return key >= WbKeys::LCTRL && key <= WbKeys::RGUI; }

bool InState(WbKeys key) {
    auto code = static_cast<int32_t>(key);
    // Only codes in [0, ScancodeCount) index the keyboard state arrays; other keys only get their
    // pending press cancelled.
    return code >= 0 && code < platform::ScancodeCount;
}

// Takes a press whose key-down event is being polled: gone from this frame's state and cancelled
// at the coming roll-over, when it would otherwise show as pressed.
void TakePress(WbKeys key) {
    if (InState(key)) {
        Keyboard::CurrentState[static_cast<std::size_t>(key)] = false;
        Keyboard::RepeatedKeys[static_cast<std::size_t>(key)] = false;
    }
    Keyboard::CancelPendingPress(key);
}

}  // namespace

KeyMapConfiguratorKeyCatcherControl::~KeyMapConfiguratorKeyCatcherControl() {
    if (catching_) Keyboard::KeyDown.Unsubscribe(*catching_);
    StopSwallowing();
}

void KeyMapConfiguratorKeyCatcherControl::Update(float) {
    // While catching, the caught key arrives through KeyDown, so Return here must not start
    // catching again.
    if (IsCatching) return;
    if (Keyboard::IsKeyPressed(WbKeys::RETURN)) {
        startCatching();
    } else if (Keyboard::IsKeyPressed(WbKeys::DELETE) || Keyboard::IsKeyPressed(WbKeys::KP_DELETE)) {
        resetKey();
    }
}

std::string KeyMapConfiguratorKeyCatcherControl::Description() const {
    if (Key == WbKeys::UNKNOWN) return KeyMapConfiguratorInterface::Get("KeyCatcherControlName");
    return KeyMapConfiguratorInterface::Format("KeyCatcherControlNameChange", Keyboard::GetKeyName(Key));
}

void KeyMapConfiguratorKeyCatcherControl::startCatching() {
    LockFocus = true;
    IsCatching = true;
    // Keeping the token stops a second subscription when catching starts twice.
    if (!catching_) catching_ = Keyboard::KeyDown.Subscribe([this](WbKeys key) { setResult(key); });
    Speech::Speak(KeyMapConfiguratorInterface::Get("KeyCatcherControlCatching"));
}

void KeyMapConfiguratorKeyCatcherControl::setResult(WbKeys key) {
    // A modifier is ignored and catching goes on, with the subscription kept.
    if (IsModifierKey(key)) return;
    Key = key;
    // The press is taken out before swallowing starts, so neither this frame nor the next
    // roll-over shows it as pressed.
    TakePress(key);
    StartSwallowing(key);
    keySet();
}

void KeyMapConfiguratorKeyCatcherControl::keySet() {
    LockFocus = false;
    IsCatching = false;
    if (catching_) Keyboard::KeyDown.Unsubscribe(*catching_);
    catching_.reset();
    Speech::Speak(KeyMapConfiguratorInterface::Format("KeyCatcherControlKeySet", Keyboard::GetKeyName(Key)));
}

void KeyMapConfiguratorKeyCatcherControl::resetKey() {
    // Nothing is spoken when no key is set.
    if (Key == WbKeys::UNKNOWN) return;
    Key = WbKeys::UNKNOWN;
    Speech::Speak(KeyMapConfiguratorInterface::Get("KeyCatcherControlKeyReset"));
}

// A held key's repeat reloads the keyboard state, which would show the taken key as pressed again.
// The window marks repeats in Keyboard::RepeatedKeys before raising KeyDown.
void KeyMapConfiguratorKeyCatcherControl::StartSwallowing(WbKeys key) {
    // Any earlier swallow ends here, so at most one key is swallowed at a time.
    StopSwallowing();
    swallowed_ = key;
    swallowDown_ = Keyboard::KeyDown.Subscribe([this](WbKeys down) {
        if (down != swallowed_) return;
        bool repeat = InState(down) && Keyboard::RepeatedKeys[static_cast<std::size_t>(down)];
        // For example, holding Q after catching it yields repeat KeyDowns, and each one is taken.
        // Releasing Q and pressing it anew gives a non-repeat KeyDown, which ends swallowing and
        // lets that press through.
        if (repeat) {
            TakePress(down);
        } else {
            StopSwallowing();
        }
    });
    swallowUp_ = Keyboard::KeyUp.Subscribe([this](WbKeys up) {
        // Releasing the caught key also ends swallowing.
        if (up == swallowed_) StopSwallowing();
    });
}

void KeyMapConfiguratorKeyCatcherControl::StopSwallowing() {
    if (swallowDown_) Keyboard::KeyDown.Unsubscribe(*swallowDown_);
    if (swallowUp_) Keyboard::KeyUp.Unsubscribe(*swallowUp_);
    swallowDown_.reset();
    swallowUp_.reset();
    swallowed_ = WbKeys::UNKNOWN;
}

}  // namespace wembric
