// One entry of a spoken menu: its text is spoken when it becomes current, Clicked is raised when
// it is activated.
#pragma once

#include <string>

#include "framework/core/Event.h"

namespace wembric {

class MenuItem {
public:
    explicit MenuItem(std::string text, bool enabled = true, bool suppressClickSound = false)
        : Text(std::move(text)), Enabled(enabled), SuppressClickSound(suppressClickSound) {}

    std::string Text;
    // Raised with the item as sender by activation (Enter, Escape on the escape item, ActivateItem).
    Event<MenuItem*> Clicked;
    // Raised when the item becomes current by moving up or down (not by Home or End).
    Event<MenuItem*> Focused;
    // Raised when the item stops being current by moving up or down.
    Event<MenuItem*> Unfocused;
    // A disabled item cannot be activated.
    bool Enabled = true;
    // Activation plays no activate sound.
    bool SuppressClickSound = false;
};

}  // namespace wembric
