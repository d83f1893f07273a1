/*
 * Keeps an action's shortcuts as owned copies, each pointing back to the action and carrying the
 * action's press check method. Every change to the list marks the owning block dirty, so KeyBlock
 * rebuilds its check order before its next Update. KeyBlock::Update sets the pressed and released
 * marks from the shortcut checks, then calls RaiseEvents, which consumes them.
 */
#include "framework/keys/KeyAction.h"

#include <algorithm>

#include "framework/keys/KeyBlock.h"

namespace wembric {

// The method is kept in method_ as well, so copies appended later by AppendCopy take it too.
void KeyAction::SetPressCheckMethod(KeyPressCheckMethod method) {
    method_ = method;
    for (auto& shortcut : shortcuts_) shortcut->PressCheckMethod = method;
}

bool KeyAction::AddShortcut(const KeyShortcut& shortcut) {
    // A refused shortcut changes nothing, so the block is not marked dirty.
    if (Contains(shortcut)) return false;
    AppendCopy(shortcut);
    MarkBlockDirty();
    return true;
}

bool KeyAction::AddShortcuts(const std::vector<KeyShortcut>& shortcuts) {
    // The whole list is checked before anything is appended, so a refusal leaves the list and the
    // dirty flag untouched.
    if (std::any_of(shortcuts.begin(), shortcuts.end(), [this](const KeyShortcut& s) { return Contains(s); })) {
        return false;
    }
    for (const auto& shortcut : shortcuts) AppendCopy(shortcut);
    MarkBlockDirty();
    return true;
}

void KeyAction::AddShortcutsFrom(const KeyAction& other) {
    // Each shortcut goes through AddShortcut, so ones already here are skipped one at a time
    // instead of refusing the whole copy.
    for (const auto& shortcut : other.shortcuts_) AddShortcut(*shortcut);
}

bool KeyAction::Contains(const KeyShortcut& shortcut) const {
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const auto& own) { return *own == shortcut; });
}

bool KeyAction::SharesShortcutWith(const KeyAction& other) const {
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const auto& own) { return other.Contains(*own); });
}

bool KeyAction::RemoveShortcut(const KeyShortcut& shortcut) {
    auto found = std::find_if(shortcuts_.begin(), shortcuts_.end(), [&](const auto& own) { return *own == shortcut; });
    if (found == shortcuts_.end()) return false;
    shortcuts_.erase(found);
    MarkBlockDirty();
    return true;
}

void KeyAction::ClearShortcuts() {
    shortcuts_.clear();
    MarkBlockDirty();
}

void KeyAction::Reset() {
    for (auto& shortcut : shortcuts_) {
        shortcut->State = 0;
        shortcut->PreviousState = 0;
        shortcut->ReleasedFlag = false;
        shortcut->Latched = false;
    }
    Pressed.Clear();
    Released.Clear();
}

void KeyAction::RaiseEvents() {
    // Released is checked first, so a frame with both marks raises only Released. Both marks are
    // cleared before the handler runs.
    if (releasedMark_) {
        pressedMark_ = releasedMark_ = false;
        Released.Invoke();
    } else if (pressedMark_) {
        pressedMark_ = releasedMark_ = false;
        Pressed.Invoke();
    }
}

void KeyAction::AppendCopy(const KeyShortcut& shortcut) {
    auto copy = std::make_unique<KeyShortcut>(shortcut);
    // KeyBlock::Update follows this back-pointer to find the action whose marks it sets.
    copy->Action = this;
    copy->PressCheckMethod = method_;
    shortcuts_.push_back(std::move(copy));
}

void KeyAction::MarkBlockDirty() {
    // An action that is in no block yet just skips this; AddAction marks the block dirty when it
    // takes the action.
    if (Block != nullptr) Block->Dirty = true;
}

}  // namespace wembric
