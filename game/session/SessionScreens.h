// SessionScreens: how a session makes the screens it opens above itself. The pause menu, the result
// menu, the object map and the practice skill-level form are the shell's menus and forms, which the
// game library cannot see; the shell sets these makers once at start-up. The session pushes what a
// maker returns on the game's screen stack. Using a maker that is not set throws std::logic_error.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wembric {
class Screen;
}

namespace vantorel {

class GameProcessClass;
struct GameObjectGridCell;

class SessionScreens {
public:
    using ScreenPtr = std::shared_ptr<wembric::Screen>;
    using Callback = std::function<void()>;

    // The pause menu, given the seconds left. Its continue item calls the session screen's
    // Process->continueGame(); its abandon item sets Process->Ended to GameProcessClass::Lost.
    static inline std::function<ScreenPtr(int32_t secondsLeft)> PauseMenu;
    // The result menu; its items call `close`, which pops the menu and goes on with the session's
    // end. Made once per session screen, when the screen is made.
    static inline std::function<ScreenPtr(Callback close)> ResultMenu;
    // The object map over the room's occupied cells; it calls `close` when it closes.
    static inline std::function<ScreenPtr(const std::vector<GameObjectGridCell*>& occupiedCells, Callback close)>
        ObjectMap;
    // The practice form that sets the session's skill levels; its back button calls `resume`.
    static inline std::function<ScreenPtr(GameProcessClass& process, Callback resume)> SkillLevelsSetForm;

    // Tests: forgets every maker.
    static void ResetForTests() {
        PauseMenu = nullptr;
        ResultMenu = nullptr;
        ObjectMap = nullptr;
        SkillLevelsSetForm = nullptr;
    }
};

}  // namespace vantorel
