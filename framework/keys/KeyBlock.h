// The key actions of one context (the game session, the object map...). Its owner calls Update
// once a frame; each key's shortcuts are tried longest first, so Ctrl+Shift+A wins over Ctrl+A
// and A.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/keys/KeyAction.h"

namespace wembric {

class KeyBlock {
public:
    using ActionList = std::vector<std::pair<std::string, std::unique_ptr<KeyAction>>>;
    using CheckGroup = std::vector<KeyShortcut*>;

    KeyBlock() = default;
    KeyBlock(const KeyBlock&) = delete;
    KeyBlock& operator=(const KeyBlock&) = delete;

    // The check order must be rebuilt before the next update.
    bool Dirty = true;

    // The actions by name, in the order they were added; the block owns them.
    const ActionList& KeyActions() const { return actions_; }
    // Groups of shortcuts in the order they are tried; rebuilt by Update when dirty.
    const std::vector<CheckGroup>& CheckOrderList() const { return checkOrder_; }

    // The named action; throws KeyActionNotFoundException when there is none.
    KeyAction& GetAction(std::string_view name) const;
    // The named action, or null.
    KeyAction* FindAction(std::string_view name) const;
    // Takes the action under a new name; false (the action is dropped) when the name exists or a
    // shortcut of the action is already used in the block.
    bool AddAction(const std::string& name, std::unique_ptr<KeyAction> action);
    // Adds a shortcut to the named action; false when the action is missing or the shortcut is
    // used anywhere in the block.
    bool AddShortcut(std::string_view actionName, const KeyShortcut& shortcut);
    // True when some action of the block shares a shortcut with the given one.
    bool ContainsAnyShortcutOf(const KeyAction& action) const;
    // True when an action of the block, other than the excluded ones, holds an equal shortcut.
    bool ContainsShortcut(const KeyShortcut& shortcut, const std::vector<KeyAction*>& excluded = {}) const;

    // The per-frame check: every action gets at most one Pressed or Released event.
    void Update();
    // Resets every action: check states, latches and event handlers.
    void Reset();
    // Takes the user's shortcuts for the actions both blocks have; a default action that the user
    // block lacks loses the shortcuts the user gave to other actions. True when such an action
    // lost one. The user block is changed and must not be used afterwards.
    bool Merge(KeyBlock& user);

private:
    friend class KeyMap;

    void RebuildCheckOrder();
    // Flags and key in one number: equal shortcuts have equal identities.
    static uint64_t Identity(const KeyShortcut& shortcut);

    ActionList actions_;
    std::vector<CheckGroup> checkOrder_;
};

}  // namespace wembric
