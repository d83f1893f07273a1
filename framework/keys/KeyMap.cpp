/*
 * Saves and loads key maps as JSON and merges a user's stored map into the defaults. The tree has
 * the shape KeyBlocks, then block name, then KeyActions, then action name, then a KeyShortcuts
 * array. ToString builds it and hands it to json::Write, and TryParse walks the same shape back,
 * returning nullopt instead of throwing when the text breaks the conventions. Merge hands each
 * block name to KeyBlock::Merge. ModifierState is a static bitmask shared by the whole program and
 * refreshed by UpdateModifierState from the keyboard.
 */
#include "framework/keys/KeyMap.h"

#include "framework/input/Keyboard.h"
#include "framework/json/Json.h"
#include "framework/keys/KeyMapExceptions.h"
#include "framework/keys/KeyMapFactory.h"

namespace wembric {

// No modifier bits are set until the first UpdateModifierState.
int32_t KeyMap::ModifierState = 0;

namespace {

// [SECTION] Writing

json::Value ShortcutToJson(const KeyShortcut& shortcut) {
    json::Value object = json::Value::object();
    // SetProperty leaves out zero and false, so a shortcut with no flags and OnlyModifiers false
    // writes only its Key member, and only when that is nonzero.
    json::SetProperty(object, "ShortcutFlags", shortcut.ShortcutFlags);
    json::SetProperty(object, "Key", static_cast<int32_t>(shortcut.Key));
    // This is written, but ReadShortcut ignores it and derives the value from Key.
    json::SetProperty(object, "OnlyModifiers", shortcut.OnlyModifiers);
    return object;
}

json::Value ActionToJson(const KeyAction& action) {
    json::Value shortcuts = json::Value::array();
    for (const auto& shortcut : action.KeyShortcuts()) shortcuts.push_back(ShortcutToJson(*shortcut));
    json::Value object = json::Value::object();
    // An empty array is not a default value, so an action without shortcuts still writes
    // "KeyShortcuts": [].
    json::SetProperty(object, "KeyShortcuts", std::move(shortcuts));
    return object;
}

json::Value BlockToJson(const KeyBlock& block) {
    json::Value actions = json::Value::object();
    for (const auto& [name, action] : block.KeyActions()) actions[name] = ActionToJson(*action);
    json::Value object = json::Value::object();
    json::SetProperty(object, "KeyActions", std::move(actions));
    return object;
}

// [SECTION] Reading

// A member that must be an object or an array when present; a null one fails the whole read.
const json::Value* PresentCollection(const json::Value& object, std::string_view name) {
    const json::Value* member = json::FindProperty(object, name);
    // An absent member gives nullptr and the caller skips it. A present null throws, which
    // TryParse turns into nullopt.
    if (member != nullptr && member->is_null()) throw json::JsonException(std::string(name) + " is null");
    return member;
}

const json::Value& NonNullObject(const json::Value& value, std::string_view what) {
    if (value.is_null()) throw json::JsonException(std::string(what) + " is null");
    return json::RequireObject(value, what);
}

std::optional<KeyShortcut> ReadShortcut(const json::Value& value) {
    const json::Value& object = NonNullObject(value, "a shortcut");
    KeyShortcut shortcut;
    // Key starts at 0, so a shortcut without a Key member gets the key numbered 0.
    int32_t key = 0;
    json::ReadProperty(object, "ShortcutFlags", shortcut.ShortcutFlags);
    json::ReadProperty(object, "Key", key);
    json::ReadProperty(object, "OnlyModifiers", shortcut.OnlyModifiers);
    // Bits beside the twelve modifier bits mean nothing; kept, they could make a shortcut fire.
    shortcut.ShortcutFlags &= KeyModifiers::All;
    shortcut.Key = static_cast<WbKeys>(key);
    // This overrides the stored value: a shortcut counts as modifiers-only exactly when its key is
    // UNKNOWN.
    shortcut.OnlyModifiers = shortcut.Key == WbKeys::UNKNOWN;
    // A disallowed shortcut is dropped quietly instead of failing the whole map.
    if (!KeyMapFactory::IsAllowedShortcut(shortcut.ShortcutFlags, shortcut.Key)) return std::nullopt;
    return shortcut;
}

// Stored actions keep every shortcut as written (duplicates included); the merge sorts them out.
std::vector<KeyShortcut> ReadShortcuts(const json::Value& value) {
    const json::Value& object = NonNullObject(value, "an action");
    std::vector<KeyShortcut> shortcuts;
    if (const json::Value* list = PresentCollection(object, "KeyShortcuts")) {
        for (const auto& element : json::RequireArray(*list, "KeyShortcuts")) {
            // Only the refused element is skipped; the action keeps its other shortcuts.
            if (auto shortcut = ReadShortcut(element)) shortcuts.push_back(*shortcut);
        }
    }
    return shortcuts;
}

}  // namespace

// [SECTION] KeyMap

KeyBlock& KeyMap::GetBlock(std::string_view name) const {
    KeyBlock* block = FindBlock(name);
    if (block == nullptr) throw KeyNotFoundException("Key block '" + std::string(name) + "' not found");
    return *block;
}

KeyBlock* KeyMap::FindBlock(std::string_view name) const {
    for (const auto& [blockName, block] : blocks_) {
        if (blockName == name) return block.get();
    }
    return nullptr;
}

KeyBlock* KeyMap::AddBlock(const std::string& name) {
    // A duplicate name gives nullptr and leaves the existing block as it was.
    if (FindBlock(name) != nullptr) return nullptr;
    blocks_.emplace_back(name, std::make_unique<KeyBlock>());
    return blocks_.back().second.get();
}

bool KeyMap::Merge(KeyMap& user) {
    bool changed = false;
    for (const auto& [name, userBlock] : user.blocks_) {
        KeyBlock* own = FindBlock(name);
        // Every matching block is merged, because the result does not short-circuit the call. A
        // user block with no default of the same name is ignored, and a default block that the
        // user map lacks is left unchanged.
        if (own != nullptr && own->Merge(*userBlock)) changed = true;
    }
    return changed;
}

std::string KeyMap::ToString() const {
    json::Value blocks = json::Value::object();
    for (const auto& [name, block] : blocks_) blocks[name] = BlockToJson(*block);
    json::Value root = json::Value::object();
    json::SetProperty(root, "KeyBlocks", std::move(blocks));
    return json::Write(root);
}

std::optional<KeyMap> KeyMap::TryParse(std::string_view text) {
    // Empty text gives nullopt without running the parser.
    if (text.empty()) return std::nullopt;
    try {
        json::Value root = json::Parse(text);
        // A document of just null gives nullopt. A root of any other non-object kind throws in
        // RequireObject and also ends as nullopt.
        if (root.is_null()) return std::nullopt;
        json::RequireObject(root, "a key map");
        KeyMap map;
        const json::Value* blocks = PresentCollection(root, "KeyBlocks");
        // A map with no KeyBlocks member is valid and comes back empty.
        if (blocks == nullptr) return map;
        for (const auto& [blockName, blockValue] : json::RequireObject(*blocks, "KeyBlocks").items()) {
            const json::Value& blockObject = NonNullObject(blockValue, "a block");
            // The reader gives each name once, so the block is appended without a search.
            KeyBlock* block = map.blocks_.emplace_back(blockName, std::make_unique<KeyBlock>()).second.get();
            const json::Value* actions = PresentCollection(blockObject, "KeyActions");
            if (actions == nullptr) continue;
            for (const auto& [actionName, actionValue] : json::RequireObject(*actions, "KeyActions").items()) {
                // Shortcuts are pushed directly, bypassing AddShortcut and AddAction, so
                // duplicates within and across actions survive for the merge to sort out. The
                // block's Dirty starts true, so its check order is built at the first Update.
                auto action = std::make_unique<KeyAction>();
                for (const auto& shortcut : ReadShortcuts(actionValue)) {
                    action->MutableShortcuts().push_back(std::make_unique<KeyShortcut>(shortcut));
                    action->MutableShortcuts().back()->Action = action.get();
                }
                // With Block set, later changes to this action's shortcuts mark this block dirty.
                action->Block = block;
                block->actions_.emplace_back(actionName, std::move(action));
            }
        }
        return map;
    } catch (const json::JsonException&) {
        return std::nullopt;
    }
}

void KeyMap::UpdateModifierState() {
    struct Source {
        bool Down;
        int32_t Bit;
    };
    // Each key is read once per call. The side-specific bits come from single keys, and the four
    // combined bits come from the Keyboard's own checks.
    const Source sources[] = {
        {Keyboard::IsDown(WbKeys::LALT), KeyModifiers::LeftAlt},
        {Keyboard::IsDown(WbKeys::LGUI), KeyModifiers::LeftWin},
        {Keyboard::IsDown(WbKeys::LCTRL), KeyModifiers::LeftCtrl},
        {Keyboard::IsDown(WbKeys::LSHIFT), KeyModifiers::LeftShift},
        {Keyboard::IsDown(WbKeys::RALT), KeyModifiers::RightAlt},
        {Keyboard::IsDown(WbKeys::RGUI), KeyModifiers::RightWin},
        {Keyboard::IsDown(WbKeys::RCTRL), KeyModifiers::RightCtrl},
        {Keyboard::IsDown(WbKeys::RSHIFT), KeyModifiers::RightShift},
        {Keyboard::IsAltDown(), KeyModifiers::Alt},
        {Keyboard::IsWinDown(), KeyModifiers::Win},
        {Keyboard::IsCtrlDown(), KeyModifiers::Ctrl},
        {Keyboard::IsShiftDown(), KeyModifiers::Shift},
    };
    int32_t state = 0;
    for (const auto& source : sources) {
        if (source.Down) state |= source.Bit;
    }
    // The mask is assigned whole, so a modifier released since the last call loses its bit.
    ModifierState = state;
}

}  // namespace wembric
