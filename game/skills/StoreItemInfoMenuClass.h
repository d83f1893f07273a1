// The small menu that reads out a longer text line by line: the information of a store entry
// and the level table of a skill. Every line is one item; activating any item, or Escape, closes
// the menu and returns to the form that opened it. Its sounds are the store information sounds.
#pragma once

#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class StoreItemInfoMenuClass : public wembric::MenuScreen {
public:
    // One item per non-empty line of the text (split at line feeds; a carriage return before a
    // line feed stays at the end of its line); the last item is the escape item. A text without
    // any non-empty line gives one empty item, so the menu can still be left.
    explicit StoreItemInfoMenuClass(const std::string& text);

    // The title "StoreInfoTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Pops the menu off the stack that holds it.
    void onClose();
};

}  // namespace vantorel
