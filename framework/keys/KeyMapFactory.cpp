/*
 * KeyMapFactory works as a session over one map held in map_. StartNewCreation or StartEditing
 * opens it, and every later call throws KeyMapFactoryException if no map is open. Blocks go in
 * through KeyMap::AddBlock, and actions and shortcuts go in through KeyBlock, which refuses
 * duplicates. lastBlockName_ records the block most recently added in this session. The static
 * helpers build shortcut values from the four modifier definitions and need no open session.
 * IsAllowedShortcut applies the same refusals to flags that are already in bit form, without
 * throwing.
 */
#include "framework/keys/KeyMapFactory.h"

#include "framework/keys/KeyMapExceptions.h"

namespace wembric {

namespace {

// A definition's bit within its group: Unused, Left, Right, Any. Unknown values use nothing.
template <class Definition>
int32_t GroupBit(Definition definition, int32_t left, int32_t right, int32_t either) {
    // Casting to int32_t lets one template serve all four definition enums, since they share the
    // values 0 to 3. For example, CtrlKeyDefinition::Right gives RightCtrl (0x40).
    switch (static_cast<int32_t>(definition)) {
        case 1: return left;
        case 2: return right;
        case 3: return either;
        default: return 0;
    }
}

// Every WbKeys value from LCTRL to RGUI inclusive counts as a modifier key, so this depends on
// those keys staying contiguous in the enum.
bool IsModifierKey(WbKeys key) { return key >= WbKeys::LCTRL && key <= WbKeys::RGUI; }

}  // namespace

// map_ is never cleared here, so a factory opens at most one session.
void KeyMapFactory::StartNewCreation() {
    if (map_) throw KeyMapFactoryException("Creation or edit session already started");
    map_ = std::make_shared<KeyMap>();
    lastBlockName_.clear();
}

// lastBlockName_ can only be set while a map is open, so it is still empty here.
// AddKeyActionToLastBlock therefore needs an AddKeyBlock call in this session; blocks already in
// the edited map don't count.
void KeyMapFactory::StartEditing(std::shared_ptr<KeyMap> map) {
    if (!map) throw KeyMapFactoryException("Can't edit null key map");
    if (map_) throw KeyMapFactoryException("Creation or edit session already started");
    map_ = std::move(map);
}

void KeyMapFactory::AddKeyBlock(const std::string& name) {
    if (!map_) throw KeyMapFactoryException("Call 'StartNewCreation()' method before adding any key block");
    // AddBlock returns null for a name that is taken. The last block name changes only after a
    // successful add.
    if (map_->AddBlock(name) == nullptr) throw KeyMapFactoryException("Key block with name '" + name + "' is already exists");
    lastBlockName_ = name;
}

void KeyMapFactory::AddKeyActionToBlock(const std::string& blockName, const std::string& actionName,
                                        KeyPressCheckMethod method, const std::vector<KeyShortcut>& shortcuts) {
    // The checks run in this order: open session, existing block, free action name. Only then does
    // the block itself judge the shortcuts.
    RequireOpenForActions();
    KeyBlock& block = RequireBlock(blockName);
    if (block.FindAction(actionName) != nullptr) {
        throw KeyMapFactoryException("Key action with name '" + actionName + "' is already exists in key block '" + blockName + "'");
    }
    auto action = std::make_unique<KeyAction>();
    action->SetPressCheckMethod(method);
    action->AddShortcuts(shortcuts);
    // The action is fully built, with its method and shortcuts, before the block sees it. So the
    // block's duplicate check covers every shortcut of the new action.
    if (!block.AddAction(actionName, std::move(action))) {
        throw KeyMapFactoryException(blockName + ": key shortcut duplicates are not allowed");
    }
}

void KeyMapFactory::AddKeyActionToLastBlock(const std::string& actionName, KeyPressCheckMethod method,
                                            const std::vector<KeyShortcut>& shortcuts) {
    RequireOpenForActions();
    // An empty name means no block has been added in this session.
    if (lastBlockName_.empty()) {
        throw KeyMapFactoryException("Add at least one key block before calling 'AddKeyActionToLastBlock()' method");
    }
    AddKeyActionToBlock(lastBlockName_, actionName, method, shortcuts);
}

void KeyMapFactory::AddKeyShortcutToAction(const std::string& blockName, const std::string& actionName,
                                           const KeyShortcut& shortcut) {
    RequireOpenForActions();
    KeyBlock& block = RequireBlock(blockName);
    if (block.FindAction(actionName) == nullptr) {
        throw KeyMapFactoryException("Key action with name '" + actionName + "' is not exists in key block '" + blockName + "'");
    }
    // The shortcut is added through the block rather than the action, so the block can refuse a
    // shortcut that any of its actions already uses.
    if (!block.AddShortcut(actionName, shortcut)) {
        throw KeyMapFactoryException(actionName + ": key shortcut duplicates are not allowed");
    }
}

// The caller shares the open map, so later factory calls change the very object it holds.
std::shared_ptr<KeyMap> KeyMapFactory::GetResult() const {
    if (!map_) throw KeyMapFactoryException("Call 'StartNewCreation()' method before getting any result");
    return map_;
}

KeyShortcut KeyMapFactory::CreateShortcut(AltKeyDefinition alt, WinKeyDefinition win, CtrlKeyDefinition ctrl,
                                          ShiftKeyDefinition shift, WbKeys key) {
    // Worked example: Alt Unused, Win Unused, Ctrl Any, Shift Left with key A gives flags
    // 0x400|0x8 = 0x408 and OnlyModifiers false. Ctrl Left with UNKNOWN gives 0x4 and
    // OnlyModifiers true. All Unused with UNKNOWN throws.
    if (IsModifierKey(key)) throw KeyMapFactoryException("modifier key is not allowed");
    KeyShortcut shortcut;
    shortcut.ShortcutFlags = GroupBit(alt, KeyModifiers::LeftAlt, KeyModifiers::RightAlt, KeyModifiers::Alt) |
                             GroupBit(win, KeyModifiers::LeftWin, KeyModifiers::RightWin, KeyModifiers::Win) |
                             GroupBit(ctrl, KeyModifiers::LeftCtrl, KeyModifiers::RightCtrl, KeyModifiers::Ctrl) |
                             GroupBit(shift, KeyModifiers::LeftShift, KeyModifiers::RightShift, KeyModifiers::Shift);
    if (shortcut.ShortcutFlags == 0 && key == WbKeys::UNKNOWN) {
        throw KeyMapFactoryException("Creating empty ke shortcuts is not allowed");
    }
    shortcut.Key = key;
    shortcut.OnlyModifiers = key == WbKeys::UNKNOWN;
    return shortcut;
}

std::vector<KeyShortcut> KeyMapFactory::CreateShortcuts(const std::vector<ShortcutDefinition>& definitions) {
    std::vector<KeyShortcut> shortcuts;
    shortcuts.reserve(definitions.size());
    // The first refused definition throws, and the partly built vector is discarded.
    for (const auto& d : definitions) shortcuts.push_back(CreateShortcut(d.Alt, d.Win, d.Ctrl, d.Shift, d.Key));
    return shortcuts;
}

bool KeyMapFactory::IsAllowedShortcut(int32_t flags, WbKeys key) {
    // These are the same two refusals as at the top and bottom of CreateShortcut, tested on
    // ready-made bits.
    return !IsModifierKey(key) && !(flags == 0 && key == WbKeys::UNKNOWN);
}

void KeyMapFactory::RequireOpenForActions() const {
    if (!map_) throw KeyMapFactoryException("Call 'StartNewCreation()' method before adding any key action to block");
}

// This assumes map_ is set; each caller runs RequireOpenForActions first.
KeyBlock& KeyMapFactory::RequireBlock(const std::string& blockName) const {
    KeyBlock* block = map_->FindBlock(blockName);
    if (block == nullptr) throw KeyMapFactoryException("Key block with name '" + blockName + " does not exists");
    return *block;
}

}  // namespace wembric
