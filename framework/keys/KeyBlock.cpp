#include "framework/keys/KeyBlock.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "framework/keys/KeyMapExceptions.h"

namespace wembric {

KeyAction& KeyBlock::GetAction(std::string_view name) const {
    KeyAction* action = FindAction(name);
    if (action == nullptr) throw KeyActionNotFoundException("Key action '" + std::string(name) + "' not found");
    return *action;
}

KeyAction* KeyBlock::FindAction(std::string_view name) const {
    for (const auto& [actionName, action] : actions_) {
        if (actionName == name) return action.get();
    }
    return nullptr;
}

bool KeyBlock::AddAction(const std::string& name, std::unique_ptr<KeyAction> action) {
    if (FindAction(name) != nullptr || ContainsAnyShortcutOf(*action)) return false;
    action->Block = this;
    actions_.emplace_back(name, std::move(action));
    Dirty = true;
    return true;
}

bool KeyBlock::AddShortcut(std::string_view actionName, const KeyShortcut& shortcut) {
    KeyAction* action = FindAction(actionName);
    if (action == nullptr || ContainsShortcut(shortcut)) return false;
    Dirty = true;
    return action->AddShortcut(shortcut);
}

bool KeyBlock::ContainsAnyShortcutOf(const KeyAction& action) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](const auto& entry) { return entry.second->SharesShortcutWith(action); });
}

bool KeyBlock::ContainsShortcut(const KeyShortcut& shortcut, const std::vector<KeyAction*>& excluded) const {
    for (const auto& [name, action] : actions_) {
        bool isExcluded = std::find(excluded.begin(), excluded.end(), action.get()) != excluded.end();
        if (!isExcluded && action->Contains(shortcut)) return true;
    }
    return false;
}

// Groups by key in order of first appearance, longest shortcut first within a group (equal lengths
// keep their order, which decides which action fires); then every shortcut that the group's
// first would not imply moves to a group of its own at the end.
void KeyBlock::RebuildCheckOrder() {
    checkOrder_.clear();
    std::unordered_map<WbKeys, std::size_t> groupOfKey;
    for (const auto& [name, action] : actions_) {
        for (const auto& shortcut : action->KeyShortcuts()) {
            auto [group, isNew] = groupOfKey.try_emplace(shortcut->Key, checkOrder_.size());
            if (isNew) {
                checkOrder_.push_back({shortcut.get()});
            } else {
                checkOrder_[group->second].push_back(shortcut.get());
            }
        }
    }
    for (auto& group : checkOrder_) {
        std::stable_sort(group.begin(), group.end(), [](const KeyShortcut* a, const KeyShortcut* b) { return a->Length() > b->Length(); });
    }
    for (std::size_t g = 0; g < checkOrder_.size(); ++g) {
        for (std::size_t i = checkOrder_[g].size(); i-- > 1;) {
            KeyShortcut* entry = checkOrder_[g][i];
            if (entry->IsCoveredBy(*checkOrder_[g].front())) continue;
            checkOrder_[g].erase(checkOrder_[g].begin() + static_cast<std::ptrdiff_t>(i));
            checkOrder_.push_back({entry});
        }
    }
    Dirty = false;
}

void KeyBlock::Update() {
    if (Dirty) RebuildCheckOrder();
    for (const auto& group : checkOrder_) {
        for (KeyShortcut* shortcut : group) {
            KeyAction& action = *shortcut->Action;
            if (action.pressedMark_ || action.releasedMark_) continue;
            action.pressedMark_ = shortcut->Check();
            action.releasedMark_ = shortcut->ReleasedFlag;
            if (action.pressedMark_ || action.releasedMark_) break;
        }
    }
    for (const auto& [name, action] : actions_) action->RaiseEvents();
}

void KeyBlock::Reset() {
    for (const auto& [name, action] : actions_) action->Reset();
}

// Stored blocks may hold any number of shortcuts, so the shortcuts taken so far and those of the
// user's block are kept in hash sets: the merge takes time linear in the stored shortcuts.
bool KeyBlock::Merge(KeyBlock& user) {
    std::vector<KeyAction*> absent;
    for (const auto& [name, action] : actions_) {
        if (user.FindAction(name) == nullptr) absent.push_back(action.get());
    }
    for (const auto& [name, userAction] : user.actions_) {
        if (KeyAction* own = FindAction(name)) own->ClearShortcuts();
    }
    // The shortcuts given so far to the actions both blocks have (emptied above).
    std::unordered_set<uint64_t> taken;
    for (const auto& [name, userAction] : user.actions_) {
        KeyAction* own = FindAction(name);
        if (own == nullptr) continue;
        // A shortcut an earlier action already took stays with that action.
        std::erase_if(userAction->MutableShortcuts(), [&](const auto& shortcut) { return taken.contains(Identity(*shortcut)); });
        userAction->MarkBlockDirty();
        for (const auto& shortcut : userAction->KeyShortcuts()) {
            if (taken.insert(Identity(*shortcut)).second) own->AppendCopy(*shortcut);
        }
        Dirty = true;
    }
    std::unordered_set<uint64_t> userShortcuts;
    for (const auto& [name, userAction] : user.actions_) {
        for (const auto& shortcut : userAction->KeyShortcuts()) userShortcuts.insert(Identity(*shortcut));
    }
    bool changed = false;
    for (KeyAction* action : absent) {
        std::vector<KeyShortcut> lost;
        for (const auto& shortcut : action->KeyShortcuts()) {
            if (userShortcuts.contains(Identity(*shortcut))) lost.push_back(*shortcut);
        }
        for (const auto& shortcut : lost) action->RemoveShortcut(shortcut);
        changed = changed || !lost.empty();
    }
    return changed;
}

uint64_t KeyBlock::Identity(const KeyShortcut& shortcut) {
    return static_cast<uint64_t>(static_cast<uint32_t>(shortcut.ShortcutFlags)) << 32 |
           static_cast<uint32_t>(shortcut.Key);
}

}  // namespace wembric
