/*
 * Builds and runs the key map configurator screen. The constructor fills a tree from the map's
 * blocks and actions, tags each node with a NodeTag, then adds the shortcuts list and three
 * buttons. refreshShortcuts rebuilds the list from the focused action's shortcuts. It runs
 * whenever the tree's focus moves and whenever this form is uncovered again after the add form
 * pops. Delete and add find the block and action again by the names in the tags of the current
 * node and its parent. Delete edits the map directly, while add pushes a
 * KeyMapConfiguratorAddKeyShortcutForm on the same stack. Closing pops the form and then runs the
 * callback.
 */
#include "entities/configurator/KeyMapConfiguratorForm.h"

#include "entities/configurator/KeyMapConfiguratorAddKeyShortcutForm.h"
#include "entities/configurator/KeyMapConfiguratorInterface.h"
#include "framework/forms/ActivationKeys.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/TreeControl.h"
#include "framework/keys/KeyMap.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"

namespace wembric {

namespace {

// Sets the control name and the built-in text only; each caller subscribes the click itself.
std::shared_ptr<ButtonControl> MakeButton(const std::string& name, const std::string& textName) {
    auto button = std::make_shared<ButtonControl>();
    button->Name = name;
    button->SetText(KeyMapConfiguratorInterface::Get(textName));
    return button;
}

// The pointer form of std::any_cast yields null when Tag holds nothing or another type, so a node
// without a NodeTag reads as no tag instead of throwing.
const KeyMapConfiguratorForm::NodeTag* TagOf(const TreeNode* node) {
    return node == nullptr ? nullptr : std::any_cast<KeyMapConfiguratorForm::NodeTag>(&node->Tag);
}

}  // namespace

KeyMapConfiguratorForm::KeyMapConfiguratorForm(std::shared_ptr<AudioFormTheme> theme,
                                               std::shared_ptr<wembric::KeyMap> keyMap,
                                               const std::string& blockKeyPrefix, const std::string& actionKeyPrefix,
                                               bool showHints, std::function<void()> closedCallback)
    : KeyMap(std::move(keyMap)), ShowHints(showHints), ClosedCallback(std::move(closedCallback)) {
    Theme = std::move(theme);
    ActionsTree = std::make_shared<TreeControl>();
    ActionsTree->Name = "KeyConfiguratorActions";
    ActionsTree->SetText(KeyMapConfiguratorInterface::Get("ActionsTreeText"));
    // The tree is filled before the focus handler is subscribed, so building it runs no refresh
    // against a list that does not exist yet.
    BuildTree(blockKeyPrefix, actionKeyPrefix);
    ActionsTree->FocuseChanged.Subscribe(
        [this](AudioFormControl*, const TreeControl::FocuseChangedEventArgs&) { actionsFocuseChanged(); });

    ShortcutsList = std::make_shared<ListControl>();
    ShortcutsList->Name = "KeyConfiguratorShortcuts";
    ShortcutsList->SetText(KeyMapConfiguratorInterface::Get("ShortcutsListText"));
    ShortcutsList->SpeakPosition = false;
    DeleteShortcutButton = MakeButton("KeyConfiguratorDeleteShortcut", "DeleteKeyShortcutButtonText");
    AddShortcutButton = MakeButton("KeyConfiguratorAddShortcut", "AddKeyShortcutButtonText");
    CloseButton = MakeButton("KeyConfiguratorClose", "CloseButtonText");
    DeleteShortcutButton->Clicked.Subscribe([this](AudioFormControl*) { deleteShortcutClicked(); });
    AddShortcutButton->Clicked.Subscribe([this](AudioFormControl*) { addShortcutClicked(); });
    CloseButton->Clicked.Subscribe([this](AudioFormControl*) { closeClicked(); });

    // Each control is added in the order of this list.
    for (const auto& control : std::initializer_list<std::shared_ptr<AudioFormControl>>{
             ActionsTree, ShortcutsList, DeleteShortcutButton, AddShortcutButton, CloseButton}) {
        Controls.Add(control);
    }
    // As in the message box, the close button becomes the cancel control, so Escape closes the
    // form through closeClicked and runs the callback too.
    CancelControl = CloseButton;
    // This must come after the list and both shortcut buttons exist, since refreshShortcuts hides
    // or fills them.
    refreshShortcuts();
}

// One expanded node per block under the root, one node per action under its block. A block node
// joins the root once its actions are in, so that the root's order sees which blocks have children.
void KeyMapConfiguratorForm::BuildTree(const std::string& blockKeyPrefix, const std::string& actionKeyPrefix) {
    TreeNode& root = *ActionsTree->Root;
    for (const auto& [blockName, block] : KeyMap->KeyBlocks()) {
        // The block's tag has a null Action, which is how refreshShortcuts and addShortcutClicked
        // tell a block node from an action node.
        auto blockNode = std::make_shared<TreeNode>(LanguagePack::GetString(blockKeyPrefix + blockName),
                                                    NodeTag{blockName, block.get(), nullptr});
        blockNode->Expanded = true;
        for (const auto& [actionName, action] : block->KeyActions()) {
            blockNode->AddChild(LanguagePack::GetString(actionKeyPrefix + actionName),
                                NodeTag{actionName, block.get(), action.get()});
            // The sort runs after every added child, so the block's children are in order once its
            // last action is in.
            blockNode->sortNodes();
        }
        root.Children.push_back(blockNode);
        // The root is sorted again after each block joins, so after the last block all blocks are
        // in order.
        root.sortNodes();
    }
}

std::string KeyMapConfiguratorForm::Title() const {
    return KeyMapConfiguratorInterface::Get(ShowHints ? "KeyConfigureTitleWithHint" : "KeyConfigureTitle");
}

void KeyMapConfiguratorForm::OnActivated(bool pushed) {
    // pushed is false when a covering form has popped. Refreshing before the base activation means
    // the list already shows any shortcut the add form put into the map.
    if (!pushed) refreshShortcuts();
    AudioForm::OnActivated(pushed);
}

void KeyMapConfiguratorForm::Update(float ms) {
    if (ActivationKeyPressed() && FocusedControl() == ShortcutsList) return;
    AudioForm::Update(ms);
}

TreeNode* KeyMapConfiguratorForm::CurrentNode() const { return ActionsTree->CurrentNode().get(); }

const KeyMapConfiguratorForm::NodeTag* KeyMapConfiguratorForm::CurrentTag() const {
    TreeNode* node = CurrentNode();
    // The root stands for neither a block nor an action. Returning null for it hides the list and
    // buttons, as on a block.
    return node == ActionsTree->Root.get() ? nullptr : TagOf(node);
}

void KeyMapConfiguratorForm::actionsFocuseChanged() { refreshShortcuts(); }

void KeyMapConfiguratorForm::refreshShortcuts() {
    const NodeTag* tag = CurrentTag();
    // On a block node the list is only hidden; its old items stay until an action is focused
    // again.
    bool onAction = tag != nullptr && tag->Action != nullptr;
    ShortcutsList->Hidden = !onAction;
    DeleteShortcutButton->Hidden = !onAction;
    AddShortcutButton->Hidden = !onAction;
    if (!onAction) return;
    ShortcutsList->Items.clear();
    for (const auto& shortcut : tag->Action->KeyShortcuts()) {
        // Each item holds its own copy of the shortcut, and the text lambda captures that same
        // copy. The list therefore does not depend on the action's storage, and
        // deleteShortcutClicked can hand the copy back to RemoveShortcut.
        KeyShortcut copy = *shortcut;
        ShortcutsList->Items.emplace_back(std::any(copy), [copy] { return copy.ToString(); });
    }
    // Index 0 is set even for an empty list. The delete button is hidden in that case, so no
    // deletion starts from it.
    ShortcutsList->SelectedIndex = 0;
    if (ShortcutsList->Items.empty()) DeleteShortcutButton->Hidden = true;
}

void KeyMapConfiguratorForm::deleteShortcutClicked() {
    TreeNode* node = CurrentNode();
    const NodeTag* tag = TagOf(node);
    // An action node's parent is its block node. The block and action are then looked up in the
    // map again by name, not through the pointers stored in the tags.
    const NodeTag* blockTag = node == nullptr ? nullptr : TagOf(node->Parent);
    const ListItem* item = ShortcutsList->SelectedItem();
    if (tag == nullptr || blockTag == nullptr || item == nullptr) return;
    KeyBlock* block = KeyMap->FindBlock(blockTag->Name);
    KeyAction* action = block == nullptr ? nullptr : block->FindAction(tag->Name);
    const KeyShortcut* shortcut = item->As<KeyShortcut>();
    // When either lookup fails nothing is removed, but the list is still rebuilt and focused.
    if (action != nullptr && shortcut != nullptr) action->RemoveShortcut(*shortcut);
    refreshShortcuts();
    // The rebuild replaced the items, so focus goes back to the list by its index among the form's
    // controls.
    FocusControl(Controls.IndexOf(ShortcutsList.get()));
}

void KeyMapConfiguratorForm::addShortcutClicked() {
    TreeNode* node = CurrentNode();
    const NodeTag* tag = TagOf(node);
    const NodeTag* blockTag = node == nullptr ? nullptr : TagOf(node->Parent);
    // Without a stack there is nowhere to push, so nothing happens.
    if (tag == nullptr || blockTag == nullptr || tag->Action == nullptr || Stack == nullptr) return;
    // The add form edits the same shared map. When it pops, OnActivated(false) refreshes this
    // form's list.
    Stack->Push(std::make_shared<KeyMapConfiguratorAddKeyShortcutForm>(Theme, KeyMap, blockTag->Name, tag->Name,
                                                                       ShowHints));
}

void KeyMapConfiguratorForm::closeClicked() {
    // The local strong reference keeps the form alive while Pop may drop the stack's reference.
    // The callback is copied first for the same reason.
    auto self = weak_from_this().lock();
    std::function<void()> closed = ClosedCallback;
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    if (closed) closed();
}

}  // namespace wembric
