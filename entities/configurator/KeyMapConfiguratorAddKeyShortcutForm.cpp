/*
 * A form for adding one shortcut to an action of a key map, with four modifier lists, a key
 * catcher, and Add and Cancel buttons. The constructor points the factory at the given map and
 * wires the buttons. Add turns the four list choices and the caught key into a shortcut and gives
 * it to the factory for BlockName and ActionName. The form closes only when that succeeds. Cancel
 * closes at once, and closing pops the form only while it is on top of its stack.
 */
#include "entities/configurator/KeyMapConfiguratorAddKeyShortcutForm.h"

#include <exception>

#include "entities/configurator/KeyMapConfiguratorInterface.h"
#include "entities/configurator/KeyMapConfiguratorKeyCatcherControl.h"
#include "framework/forms/ActivationKeys.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/ListControl.h"
#include "framework/screens/ScreenStack.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

// A list of the four ways a modifier group takes part; an entry's position is its definition's
// value (Unused 0, Left 1, Right 2, Any 3). Entries are spoken in the culture of the moment.
std::shared_ptr<ListControl> MakeModifierList(const std::string& name, const std::string& textName) {
    auto list = std::make_shared<ListControl>();
    list->Name = name;
    list->SetText(KeyMapConfiguratorInterface::Get(textName));
    for (const char* entry : {"ModifierListUnused", "ModifierListLeft", "ModifierListRight", "ModifierListAny"}) {
        list->Items.emplace_back(std::string(entry), [entry] { return KeyMapConfiguratorInterface::Get(entry); });
    }
    return list;
}

std::shared_ptr<ButtonControl> MakeButton(const std::string& name, const std::string& textName) {
    auto button = std::make_shared<ButtonControl>();
    button->Name = name;
    button->SetText(KeyMapConfiguratorInterface::Get(textName));
    return button;
}

template <class Definition>
Definition DefinitionOf(const ListControl& list) {
    // The list's position becomes the enum value. This holds only while MakeModifierList keeps its
    // entries in the definitions' order.
    return static_cast<Definition>(list.SelectedIndex);
}

}  // namespace

KeyMapConfiguratorAddKeyShortcutForm::KeyMapConfiguratorAddKeyShortcutForm(std::shared_ptr<AudioFormTheme> theme,
                                                                           std::shared_ptr<KeyMap> keyMap,
                                                                           std::string blockName,
                                                                           std::string actionName, bool showHints)
    : BlockName(std::move(blockName)), ActionName(std::move(actionName)), ShowHints(showHints) {
    Theme = std::move(theme);
    // Shortcuts added later go through this factory into the map passed in, not into a copy made
    // here.
    Factory.StartEditing(std::move(keyMap));
    AltModifierList = MakeModifierList("KeyConfiguratorAddShortcutAltModifier", "ModifierListAlt");
    WinModifierList = MakeModifierList("KeyConfiguratorAddShortcutWinModifier", "ModifierListWin");
    CtrlModifierList = MakeModifierList("KeyConfiguratorAddShortcutCtrlModifier", "ModifierListCtrl");
    ShiftModifierList = MakeModifierList("KeyConfiguratorAddShortcutShiftModifier", "ModifierListShift");
    KeyCatcher = std::make_shared<KeyMapConfiguratorKeyCatcherControl>();
    KeyCatcher->Name = "KeyConfiguratorAddShortcutKeyCatcher";
    AddButton = MakeButton("KeyConfiguratorAddShortcutAdd", "AddButtonText");
    CancelButton = MakeButton("KeyConfiguratorAddShortcutCancel", "CancelButtonText");
    // The handlers capture this, so they must not run after the form is gone.
    AddButton->Clicked.Subscribe([this](AudioFormControl*) { addClicked(); });
    CancelButton->Clicked.Subscribe([this](AudioFormControl*) { cancelClicked(); });
    for (const auto& control : std::initializer_list<std::shared_ptr<AudioFormControl>>{
             AltModifierList, WinModifierList, CtrlModifierList, ShiftModifierList, KeyCatcher, AddButton,
             CancelButton}) {
        Controls.Add(control);
    }
    // The Cancel button is marked as the form's cancel control.
    CancelControl = CancelButton;
}

std::string KeyMapConfiguratorAddKeyShortcutForm::Title() const {
    return KeyMapConfiguratorInterface::Get(ShowHints ? "KeyShortcutAddTitleWithHint" : "KeyShortcutAddTitle");
}

void KeyMapConfiguratorAddKeyShortcutForm::Update(float ms) {
    // While an activation key is down and a modifier list has focus, the whole AudioForm::Update
    // is skipped for that frame. Other controls, and other keys on the lists, go through as usual.
    if (ActivationKeyPressed() && ModifierListFocused()) return;
    AudioForm::Update(ms);
}

bool KeyMapConfiguratorAddKeyShortcutForm::ModifierListFocused() const {
    auto focused = FocusedControl();
    return focused == AltModifierList || focused == WinModifierList || focused == CtrlModifierList ||
           focused == ShiftModifierList;
}

void KeyMapConfiguratorAddKeyShortcutForm::addClicked() {
    try {
        // For example, Left on the Ctrl list and index 0 (Unused) on the others give
        // CtrlKeyDefinition 1 and 0 for Alt, Win and Shift, together with KeyCatcher->Key.
        KeyShortcut shortcut = KeyMapFactory::CreateShortcut(
            DefinitionOf<KeyMapFactory::AltKeyDefinition>(*AltModifierList),
            DefinitionOf<KeyMapFactory::WinKeyDefinition>(*WinModifierList),
            DefinitionOf<KeyMapFactory::CtrlKeyDefinition>(*CtrlModifierList),
            DefinitionOf<KeyMapFactory::ShiftKeyDefinition>(*ShiftModifierList), KeyCatcher->Key);
        Factory.AddKeyShortcutToAction(BlockName, ActionName, shortcut);
    } catch (const std::exception&) {
        // Every refusal of the factory (nothing to press, a shortcut the block already uses, an
        // action that is gone) leaves the map as it was; the player hears why and may change the choice.
        Speech::Speak(KeyMapConfiguratorInterface::Get("AddKeyShortcutError"));
        return;
    }
    // Success is spoken before Close, so it is announced while the form is still on the stack.
    Speech::Speak(KeyMapConfiguratorInterface::Get("AddKeyShortcutSuccess"));
    Close();
}

void KeyMapConfiguratorAddKeyShortcutForm::cancelClicked() { Close(); }

void KeyMapConfiguratorAddKeyShortcutForm::Close() {
    // The strong reference keeps the form alive if Pop drops the stack's last owner of it. Without
    // it, this method could go on running in a destroyed object.
    auto self = weak_from_this().lock();
    // If another screen is on top, or there is no stack, nothing is popped and the form stays.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace wembric
