// All key bindings of the program, as named blocks of named actions. The defaults are built in
// code with KeyMapFactory; the player's changes are stored as JSON and merged into them.
//
// Stored form (the framework's JSON conventions):
//   {"KeyBlocks": {<block>: {"KeyActions": {<action>: {"KeyShortcuts": [
//       {"ShortcutFlags": <bits>, "Key": <scancode>, "OnlyModifiers": true}, ...]}}}}}
// with zero and false members left out. Press methods, check orders and lengths are not stored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/keys/KeyBlock.h"

namespace wembric {

class KeyMap {
public:
    using BlockList = std::vector<std::pair<std::string, std::unique_ptr<KeyBlock>>>;

    KeyMap() = default;
    KeyMap(KeyMap&&) = default;
    KeyMap& operator=(KeyMap&&) = default;

    // The modifier bits of the current frame (see KeyModifiers).
    static int32_t ModifierState;

    // The blocks by name, in the order they were added; the map owns them.
    const BlockList& KeyBlocks() const { return blocks_; }

    // The named block; throws KeyNotFoundException when there is none.
    KeyBlock& GetBlock(std::string_view name) const;
    // The named block, or null.
    KeyBlock* FindBlock(std::string_view name) const;
    // Adds a new, empty block; null when the name is taken.
    KeyBlock* AddBlock(const std::string& name);

    // Merges every block of the user's map into the block of the same name here; blocks only one
    // side has are left alone. True when any block merge returned true. The user map is changed
    // and must not be used afterwards.
    bool Merge(KeyMap& user);

    // The map as stored JSON text.
    std::string ToString() const;
    // Reads stored JSON text; nothing when it is empty, is not a key map, is null, or holds a null
    // block, action or shortcut. Stored shortcuts are normalised: flags keep only the modifier
    // bits, OnlyModifiers is set exactly when there is no key, and shortcuts the factory would
    // refuse are dropped.
    static std::optional<KeyMap> TryParse(std::string_view text);

    // Recomputes ModifierState from the keyboard; called first in every frame's update.
    static void UpdateModifierState();

private:
    BlockList blocks_;
};

}  // namespace wembric
