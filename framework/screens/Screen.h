// A screen on the game's stack: a menu, a form, a dialog, the session. Only the top screen is
// updated; pushing and popping tell a screen that it became the top or was closed.
#pragma once

#include "framework/screens/IUpdatable.h"

namespace wembric {

class ScreenStack;

class Screen : public IUpdatable {
public:
    // The stack the screen is on; null while it is on none.
    ScreenStack* Stack = nullptr;

    void Update(float ms) override = 0;
    // Became the top screen: pushed is true after a push, false when the screen above was popped.
    virtual void OnActivated(bool pushed) { (void)pushed; }
    // Was popped (always called with true).
    virtual void OnClosed(bool closed) { (void)closed; }
};

}  // namespace wembric
