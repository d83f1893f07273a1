// A slider over a range of numbers: Left/Down and Right/Up move by Step, Page Down and Page Up by
// PageStep, Home and End jump to the ends. Each change plays the theme's slider sound, panned from
// -85 at the minimum to +85 at the maximum when the theme says so, and speaks the new value.
#pragma once

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class SliderControl : public AudioFormControl {
public:
    struct ValueChangedEventArgs {
        double NewValue;  // the same as Value
        double Value;
    };

    Event<AudioFormControl*, const ValueChangedEventArgs&> ValueChanged;
    double PageStep = 0;
    // The value is spoken with "%" after it.
    bool ShowPercent = false;

    double Minimum() const { return minimum_; }
    void SetMinimum(double value);
    double Maximum() const { return maximum_; }
    void SetMaximum(double value);
    double Step() const { return step_; }
    void SetStep(double value);
    // The pan that one step moves the slider's sound.
    double PanStep() const { return panStep_; }
    // Sets PanStep to 170 / steps and returns steps = (Maximum - Minimum) / Step.
    double UpdatePanStep();

    double Value() const { return value_; }
    // Stores the value, plays the theme's sound and raises ValueChanged, even for the same value.
    void SetValue(double value);
    // Moves down (up) by an amount, stopping at the range's end; a change is spoken.
    void Decrease(double amount);
    void Increase(double amount);
    // The value as spoken: shortest round-trip digits in the current culture, "%" with ShowPercent.
    std::string ValueText() const;

    void Update(float ms) override;
    // "Volume slider: 50% alt+V".
    std::string Description() const override;

private:
    void MoveTo(double value);

    double minimum_ = 0;
    double maximum_ = 0;
    double step_ = 0;
    double panStep_ = 0;
    double value_ = 0;
};

}  // namespace wembric
