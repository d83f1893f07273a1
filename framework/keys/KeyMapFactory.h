// Builds a new key map or edits an existing one. Every misuse throws KeyMapFactoryException with
// the system's message. A factory works on one map and is then dropped; the map outlives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/keys/KeyMap.h"

namespace wembric {

class KeyMapFactory {
public:
    // Which key of a modifier group a shortcut requires: none, the left, the right or either one.
    enum class AltKeyDefinition : int32_t { Unused = 0, Left = 1, Right = 2, Any = 3 };
    enum class WinKeyDefinition : int32_t { Unused = 0, Left = 1, Right = 2, Any = 3 };
    enum class CtrlKeyDefinition : int32_t { Unused = 0, Left = 1, Right = 2, Any = 3 };
    enum class ShiftKeyDefinition : int32_t { Unused = 0, Left = 1, Right = 2, Any = 3 };

    // The arguments of one CreateShortcut call.
    struct ShortcutDefinition {
        AltKeyDefinition Alt = AltKeyDefinition::Unused;
        WinKeyDefinition Win = WinKeyDefinition::Unused;
        CtrlKeyDefinition Ctrl = CtrlKeyDefinition::Unused;
        ShiftKeyDefinition Shift = ShiftKeyDefinition::Unused;
        WbKeys Key = WbKeys::UNKNOWN;
    };

    // Opens a new, empty map.
    void StartNewCreation();
    // Opens an existing map for changes in place.
    void StartEditing(std::shared_ptr<KeyMap> map);
    // Adds an empty block, which becomes the last block.
    void AddKeyBlock(const std::string& name);
    // Adds a new action with its method and shortcuts to a block.
    void AddKeyActionToBlock(const std::string& blockName, const std::string& actionName, KeyPressCheckMethod method,
                             const std::vector<KeyShortcut>& shortcuts);
    // AddKeyActionToBlock on the block added last.
    void AddKeyActionToLastBlock(const std::string& actionName, KeyPressCheckMethod method,
                                 const std::vector<KeyShortcut>& shortcuts);
    // Adds one shortcut to an existing action; refused when the block already uses it.
    void AddKeyShortcutToAction(const std::string& blockName, const std::string& actionName, const KeyShortcut& shortcut);
    // The open map; it stays open.
    std::shared_ptr<KeyMap> GetResult() const;

    // A shortcut of the mapped modifier bits and the key (UNKNOWN for modifiers alone).
    static KeyShortcut CreateShortcut(AltKeyDefinition alt, WinKeyDefinition win, CtrlKeyDefinition ctrl,
                                      ShiftKeyDefinition shift, WbKeys key);
    // CreateShortcut for each definition, in order.
    static std::vector<KeyShortcut> CreateShortcuts(const std::vector<ShortcutDefinition>& definitions);
    // False for what CreateShortcut refuses: a modifier key as the key, or no modifier and no key.
    static bool IsAllowedShortcut(int32_t flags, WbKeys key);

private:
    void RequireOpenForActions() const;
    KeyBlock& RequireBlock(const std::string& blockName) const;

    std::shared_ptr<KeyMap> map_;
    std::string lastBlockName_;
};

}  // namespace wembric
