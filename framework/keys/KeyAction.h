// A named thing the player can do, bound to any number of shortcuts. Its block checks the
// shortcuts once a frame and raises Pressed or Released (at most one of them per frame).
#pragma once

#include <memory>
#include <vector>

#include "framework/core/Event.h"
#include "framework/keys/KeyShortcut.h"

namespace wembric {

class KeyBlock;

class KeyAction {
public:
    using ShortcutList = std::vector<std::unique_ptr<KeyShortcut>>;

    KeyAction() = default;
    KeyAction(const KeyAction&) = delete;
    KeyAction& operator=(const KeyAction&) = delete;

    Event<> Pressed;
    Event<> Released;
    // The block the action was added to; null until then.
    KeyBlock* Block = nullptr;

    // The shortcuts in the order they were added; the action owns them.
    const ShortcutList& KeyShortcuts() const { return shortcuts_; }

    KeyPressCheckMethod PressCheckMethod() const { return method_; }
    // Sets the method of the action and of every shortcut it holds.
    void SetPressCheckMethod(KeyPressCheckMethod method);

    // Appends a copy that belongs to this action and takes its method; false when an equal
    // shortcut is already here.
    bool AddShortcut(const KeyShortcut& shortcut);
    // Appends copies of all of them, or none when any equals a shortcut already here. Equal
    // shortcuts within the list are not compared with each other.
    bool AddShortcuts(const std::vector<KeyShortcut>& shortcuts);
    // AddShortcut for each shortcut of another action, in order.
    void AddShortcutsFrom(const KeyAction& other);
    bool Contains(const KeyShortcut& shortcut) const;
    // True when some shortcut of this action is also one of the other's.
    bool SharesShortcutWith(const KeyAction& other) const;
    // Removes the first equal shortcut; false when there was none.
    bool RemoveShortcut(const KeyShortcut& shortcut);
    void ClearShortcuts();
    // Forgets every shortcut's check state and latch and removes every event handler.
    void Reset();
    // Raises Released when a release is pending, else Pressed when a press is; clears both marks.
    void RaiseEvents();

private:
    friend class KeyBlock;
    friend class KeyMap;

    void MarkBlockDirty();
    ShortcutList& MutableShortcuts() { return shortcuts_; }
    // Appends a copy that belongs to this action and takes its method, comparing with nothing.
    void AppendCopy(const KeyShortcut& shortcut);

    ShortcutList shortcuts_;
    KeyPressCheckMethod method_ = KeyPressCheckMethod::CheckPress;
    bool pressedMark_ = false;
    bool releasedMark_ = false;
};

}  // namespace wembric
