// The key map configurator: a tree of the map's blocks and their actions, the list of the focused
// action's shortcuts, and buttons to delete the selected shortcut, add one (in a second form) and
// close. Changes are made on the map in place. Block and action names are spoken through the
// language pack, under the given key prefixes; the configurator's own texts are built in.
//
// The caller decides what happens to the changed map: the closing callback runs after the form
// closed (the game stores its key configuration there).
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "framework/forms/AudioForm.h"

namespace wembric {

class ButtonControl;
class KeyAction;
class KeyBlock;
class KeyMap;
class ListControl;
class TreeControl;
class TreeNode;

class KeyMapConfiguratorForm : public AudioForm {
public:
    // What a tree node stands for: a block (Action null) or an action of a block.
    struct NodeTag {
        std::string Name;
        KeyBlock* Block = nullptr;
        KeyAction* Action = nullptr;
    };

    // Builds the tree of blocks and actions (each level sorted by its spoken text), the list and
    // the buttons, then shows the shortcuts of the first node. A block or action whose prefixed
    // name the language pack lacks throws LanguagePackKeyNotFoundException.
    KeyMapConfiguratorForm(std::shared_ptr<AudioFormTheme> theme, std::shared_ptr<wembric::KeyMap> keyMap,
                           const std::string& blockKeyPrefix, const std::string& actionKeyPrefix, bool showHints,
                           std::function<void()> closedCallback);

    // The map being edited.
    std::shared_ptr<wembric::KeyMap> KeyMap;
    // Choose the long titles (here and in the add form).
    bool ShowHints = false;
    // Run after the form closed; may be empty.
    std::function<void()> ClosedCallback;

    std::shared_ptr<TreeControl> ActionsTree;
    std::shared_ptr<ListControl> ShortcutsList;
    std::shared_ptr<ButtonControl> DeleteShortcutButton;
    std::shared_ptr<ButtonControl> AddShortcutButton;
    std::shared_ptr<ButtonControl> CloseButton;

    // KeyConfigureTitleWithHint with ShowHints, else KeyConfigureTitle.
    std::string Title() const override;
    // Uncovered again (the add form closed): the shortcuts list is refreshed first.
    void OnActivated(bool pushed) override;
    // Return, Space or keypad Enter on the shortcuts list does nothing: the frame's update is skipped.
    void Update(float ms) override;

    // The tree's focus moved: the list follows the new node.
    void actionsFocuseChanged();
    // Removes the selected shortcut from the focused action and focuses the list.
    void deleteShortcutClicked();
    // Opens the add form for the focused action.
    void addShortcutClicked();
    // Pops the form, then runs ClosedCallback.
    void closeClicked();
    // Shows the focused action's shortcuts; hides the list and both shortcut buttons on a block
    // and the delete button when the action has none.
    void refreshShortcuts();

    // The tag of the tree's current node; null when the tree is empty.
    const NodeTag* CurrentTag() const;

private:
    void BuildTree(const std::string& blockKeyPrefix, const std::string& actionKeyPrefix);
    TreeNode* CurrentNode() const;
};

}  // namespace wembric
