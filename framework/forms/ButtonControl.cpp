/*
 * Handles a button's activation keys and builds its spoken description.
 */
#include "framework/forms/ButtonControl.h"

#include "framework/forms/ActivationKeys.h"
#include "framework/forms/AudioFormTexts.h"

namespace wembric {

void ButtonControl::Update(float) {
    if (Enabled && ActivationKeyPressed()) Click();
}

std::string ButtonControl::Description() const {
    // The note gets an extra leading space, so a disabled button reads "OK button  unavailable
    // alt+O" and an enabled one "OK button alt+O".
    std::string unavailable = Enabled ? "" : " " + AudioFormTexts::Get("ButtonControlUnavailable");
    return Text() + " " + AudioFormTexts::Get("ButtonControlName") + unavailable + " " + ShortcutText();
}

}  // namespace wembric
