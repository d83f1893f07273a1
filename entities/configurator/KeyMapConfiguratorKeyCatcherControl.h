// The control that asks for the key of a new shortcut. Enter starts catching: the focus is locked
// and the next key-down that is not a modifier (Escape, Tab and Return included) becomes the key.
// The caught press is swallowed, so neither the form nor any control acts on it: not in the frame
// it would show as pressed, and not when a held key's repeats arrive before it is released.
// Delete resets the key.
#pragma once

#include <optional>
#include <string>

#include "framework/core/Event.h"
#include "framework/forms/AudioFormControl.h"

namespace wembric {

class KeyMapConfiguratorKeyCatcherControl : public AudioFormControl {
public:
    KeyMapConfiguratorKeyCatcherControl() = default;
    // Leaves the keyboard events it still listens to.
    ~KeyMapConfiguratorKeyCatcherControl() override;

    // The caught key; UNKNOWN (0) when none.
    WbKeys Key = WbKeys::UNKNOWN;
    // Waiting for a key.
    bool IsCatching = false;

    // Nothing while catching; Return starts catching, Delete or keypad Delete resets the key.
    void Update(float ms) override;
    // How to set the key, or which key is set and how to change it.
    std::string Description() const override;

    // Locks the focus and waits for the next key-down.
    void startCatching();
    // Keyboard.KeyDown handler while catching: takes the first non-modifier key.
    void setResult(WbKeys key);
    // Ends catching and tells which key was set.
    void keySet();
    // Forgets the key, when one is set.
    void resetKey();

private:
    // Swallows the repeats of the caught key until it is released or pressed anew.
    void StartSwallowing(WbKeys key);
    void StopSwallowing();

    std::optional<Event<WbKeys>::Token> catching_;
    std::optional<Event<WbKeys>::Token> swallowDown_;
    std::optional<Event<WbKeys>::Token> swallowUp_;
    WbKeys swallowed_ = WbKeys::UNKNOWN;
};

}  // namespace wembric
