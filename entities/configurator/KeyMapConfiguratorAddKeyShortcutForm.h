// The form that adds one shortcut to an action of a key map: four lists choose how the alt,
// Windows, Ctrl and Shift keys take part (not used, left, right, either), the key catcher takes the
// key, Add adds the shortcut to the map in place and closes the form, Cancel (or Escape) closes it.
#pragma once

#include <memory>
#include <string>

#include "framework/forms/AudioForm.h"
#include "framework/keys/KeyMapFactory.h"

namespace wembric {

class ButtonControl;
class KeyMap;
class KeyMapConfiguratorKeyCatcherControl;
class ListControl;

class KeyMapConfiguratorAddKeyShortcutForm : public AudioForm {
public:
    // Opens the factory's editing session on the map and builds the seven controls.
    KeyMapConfiguratorAddKeyShortcutForm(std::shared_ptr<AudioFormTheme> theme, std::shared_ptr<KeyMap> keyMap,
                                         std::string blockName, std::string actionName, bool showHints);

    // Edits the map given to the constructor.
    KeyMapFactory Factory;
    // Where the new shortcut goes.
    std::string BlockName;
    std::string ActionName;
    // Choose the long title.
    bool ShowHints = false;

    std::shared_ptr<ListControl> AltModifierList;
    std::shared_ptr<ListControl> WinModifierList;
    std::shared_ptr<ListControl> CtrlModifierList;
    std::shared_ptr<ListControl> ShiftModifierList;
    std::shared_ptr<KeyMapConfiguratorKeyCatcherControl> KeyCatcher;
    std::shared_ptr<ButtonControl> AddButton;
    std::shared_ptr<ButtonControl> CancelButton;

    // KeyShortcutAddTitleWithHint with ShowHints, else KeyShortcutAddTitle.
    std::string Title() const override;
    // Return, Space or keypad Enter on a modifier list does nothing: the frame's update is skipped.
    void Update(float ms) override;

    // Adds the shortcut and closes the form, or tells that it could not be added and stays.
    void addClicked();
    // Closes the form; the map is unchanged.
    void cancelClicked();

private:
    bool ModifierListFocused() const;
    void Close();
};

}  // namespace wembric
