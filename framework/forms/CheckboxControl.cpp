/*
 * Toggles the checkbox on its activation key and speaks its state through the localized texts.
 */
#include "framework/forms/CheckboxControl.h"

#include "framework/forms/ActivationKeys.h"
#include "framework/forms/AudioFormTexts.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/speech/Speech.h"

namespace wembric {

void CheckboxControl::Update(float) {
    if (!ActivationKeyPressed()) return;
    // The state flips before the sound and the speech, so both describe the new state, and the
    // event carries the new value.
    Checked = !Checked;
    if (const AudioFormTheme* theme = Theme()) {
        PlaySound(theme->CheckboxStateChangeSound(Name, UseDefaultTheme, Checked));
    }
    Speech::Speak(StateText(Checked));
    CheckedChanged.Invoke(this, CheckedChangedEventArgs{Checked});
}

std::string CheckboxControl::Description() const {
    return Text() + " " + AudioFormTexts::Get("CheckboxControlName") + " " + StateText(Checked) + " " +
           ShortcutText();
}

// Shared by Update and Description so both speak the same localized state.
std::string CheckboxControl::StateText(bool checked) {
    return AudioFormTexts::Get(checked ? "CheckboxStateChecked" : "CheckboxStateUnchecked");
}

}  // namespace wembric
