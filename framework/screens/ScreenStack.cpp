/*
 * Keeps the screens in a vector with the top at the back, and sets each screen's Stack pointer and
 * calls its activation and close hooks as it is pushed and popped.
 */
#include "framework/screens/ScreenStack.h"

#include <stdexcept>

namespace wembric {

void ScreenStack::Push(std::shared_ptr<Screen> screen) {
    Screens.push_back(screen);
    screen->Stack = this;
    screen->OnActivated(true);
}

void ScreenStack::Pop() {
    if (Screens.empty()) throw std::logic_error("Pop of an empty screen stack");
    // The copy keeps the popped screen alive after pop_back, so its OnClosed runs even when the
    // stack held the last reference.
    std::shared_ptr<Screen> top = Screens.back();
    top->Stack = nullptr;
    Screens.pop_back();
    top->OnClosed(true);
    if (!Screens.empty()) {
        std::shared_ptr<Screen> next = Screens.back();
        next->OnActivated(false);
    }
}

std::shared_ptr<Screen> ScreenStack::Top() const { return Screens.empty() ? nullptr : Screens.back(); }

void ScreenStack::UpdateTop(float ms) {
    // Top returns its own shared pointer, so a screen that pops itself in Update lives until the
    // call returns.
    if (auto top = Top()) top->Update(ms);
}

}  // namespace wembric
