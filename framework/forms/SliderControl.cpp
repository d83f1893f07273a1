/*
 * Keeps a slider's value and gives each change sound and speech. The range setters recompute the
 * pan per step. SetValue plays the theme's sound, panned by the value's place in the range, and
 * raises ValueChanged. MoveTo adds speech, but only for a real change. Every key in Update goes
 * through Decrease, Increase or MoveTo.
 */
#include "framework/forms/SliderControl.h"

#include <algorithm>

#include "framework/forms/AudioFormTexts.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/forms/NumberText.h"
#include "framework/input/Keyboard.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

// The sound runs from -PanRange / 2 at the minimum to +PanRange / 2 at the maximum.
constexpr double PanRange = 170;

}  // namespace

void SliderControl::SetMinimum(double value) {
    minimum_ = value;
    UpdatePanStep();
}

void SliderControl::SetMaximum(double value) {
    maximum_ = value;
    UpdatePanStep();
}

void SliderControl::SetStep(double value) {
    step_ = value;
    UpdatePanStep();
}

double SliderControl::UpdatePanStep() {
    // A slider without a step has no positions to spread its sound over.
    if (step_ == 0) {
        panStep_ = 0;
        return 0;
    }
    double steps = (maximum_ - minimum_) / step_;
    // From 0 to 100 by 10 there are 10 steps and a PanStep of 17; an empty range gives 0.
    panStep_ = steps == 0 ? 0 : PanRange / steps;
    return steps;
}

void SliderControl::SetValue(double value) {
    value_ = value;
    if (const AudioFormTheme* theme = Theme()) {
        std::string sound = theme->SliderIndexChangeSound(Name, UseDefaultTheme);
        if (!sound.empty()) {
            double pan = 0;
            if (theme->SliderPanEnabled(Name, UseDefaultTheme)) {
                // Value 50 is five steps of 17 in, which is 85, and subtracting 85 centres it; 0
                // and 100 give -85 and +85. Without a PanStep the position is 0, which is the
                // minimum's pan.
                double position = panStep_ == 0 ? 0 : (value_ - minimum_) / step_ * panStep_;
                pan = position - PanRange / 2;
            }
            PlaySound(sound, static_cast<float>(pan));
        }
    }
    ValueChanged.Invoke(this, ValueChangedEventArgs{value_, value_});
}

// Clamped to the range, so a key at an end hands MoveTo the current value and nothing is heard.
void SliderControl::Decrease(double amount) { MoveTo(std::max(minimum_, value_ - amount)); }

void SliderControl::Increase(double amount) { MoveTo(std::min(maximum_, value_ + amount)); }

void SliderControl::MoveTo(double value) {
    if (value == value_) return;
    SetValue(value);
    Speech::Speak(ValueText());
}

std::string SliderControl::ValueText() const {
    return NumberText::General(value_) + (ShowPercent ? "%" : "");
}

void SliderControl::Update(float) {
    // Left and Down in one frame still make a single step; a PageStep left at 0 moves nothing.
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::LEFT) || Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN)) {
        Decrease(step_);
    }
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::PAGEDOWN)) Decrease(PageStep);
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::RIGHT) || Keyboard::IsKeyPressedOrRepeated(WbKeys::UP)) {
        Increase(step_);
    }
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::PAGEUP)) Increase(PageStep);
    if (Keyboard::IsKeyPressed(WbKeys::HOME) && value_ != minimum_) MoveTo(minimum_);
    if (Keyboard::IsKeyPressed(WbKeys::END) && value_ != maximum_) MoveTo(maximum_);
}

std::string SliderControl::Description() const {
    return Text() + " " + AudioFormTexts::Get("SliderControlName") + ": " + ValueText() + " " + ShortcutText();
}

}  // namespace wembric
