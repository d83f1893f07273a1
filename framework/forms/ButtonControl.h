// A button: Return, Space or keypad Enter clicks it while it is enabled.
#pragma once

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class ButtonControl : public AudioFormControl {
public:
    // A disabled button ignores its keys, but the form's Escape still clicks it as cancel control.
    bool Enabled = true;

    void Update(float ms) override;
    // "OK button  unavailable alt+O": text, kind, the unavailable note when disabled, shortcut.
    std::string Description() const override;
};

}  // namespace wembric
