// The stack of screens. It holds the screens it shows by shared pointer; a creator may keep a popped
// screen and push it again. A screen may pop itself inside its own Update: UpdateTop keeps it alive
// for the whole call.
#pragma once

#include <memory>
#include <vector>

#include "framework/screens/Screen.h"

namespace wembric {

class ScreenStack {
public:
    std::vector<std::shared_ptr<Screen>> Screens;

    // Pushes a screen and activates it with true; the screen below gets no notification.
    void Push(std::shared_ptr<Screen> screen);
    // Pops and closes the top screen, then activates the new top with false. An empty stack is a
    // caller error and throws std::logic_error.
    void Pop();
    // The top screen, or null.
    std::shared_ptr<Screen> Top() const;
    bool Empty() const { return Screens.empty(); }
    std::size_t Count() const { return Screens.size(); }
    // Updates the top screen, keeping it alive while it runs.
    void UpdateTop(float ms);
};

}  // namespace wembric
