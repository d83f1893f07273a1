// A checkbox: Space, Return or keypad Enter toggles it, plays the theme's sound for the new state,
// speaks the state and raises CheckedChanged (never Clicked).
#pragma once

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class CheckboxControl : public AudioFormControl {
public:
    struct CheckedChangedEventArgs {
        bool Checked;  // the new state
    };

    Event<AudioFormControl*, const CheckedChangedEventArgs&> CheckedChanged;
    bool Checked = false;

    void Update(float ms) override;
    // "Music checkbox checked alt+M".
    std::string Description() const override;

private:
    static std::string StateText(bool checked);
};

}  // namespace wembric
