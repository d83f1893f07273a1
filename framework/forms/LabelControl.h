// A label: text the player can tab to and hear; it handles no keys.
#pragma once

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class LabelControl : public AudioFormControl {
public:
    void Update(float ms) override;
    // The text, a space and the shortcut text.
    std::string Description() const override;
};

}  // namespace wembric
