// The sounds a menu plays and two behaviour flags, shared by the menus that use them. An empty
// sound name plays nothing.
#pragma once

#include <memory>
#include <string>

namespace wembric {

struct MenuScreenOptions {
    // The current item changed by moving, or Home or End was pressed.
    std::string MoveSound;
    // An item was activated.
    std::string ActivateSound;
    // Moving up or down was refused at the first or last item.
    std::string EdgeSound;
    // The menu became the top screen.
    std::string OpenSound;
    // The menu was popped.
    std::string CloseSound;
    // Popping the menu sets its current index to 0.
    bool ResetPositionOnClose = false;
    // Becoming the top screen also speaks the current item.
    bool SpeakCurrentItemOnOpen = false;

    // The options new menus take: no sounds, both flags off; made once.
    static std::shared_ptr<MenuScreenOptions> Default();
};

}  // namespace wembric
