// Builds blocks from short descriptions and drives them frame by frame from key states.
#pragma once

#include <string>
#include <vector>

#include "framework/input/Keyboard.h"
#include "framework/keys/KeyMap.h"
#include "framework/keys/KeyMapFactory.h"

namespace wembric::testing {

using Alt = KeyMapFactory::AltKeyDefinition;
using Win = KeyMapFactory::WinKeyDefinition;
using Ctrl = KeyMapFactory::CtrlKeyDefinition;
using Shift = KeyMapFactory::ShiftKeyDefinition;

inline KeyShortcut Shortcut(int32_t flags, WbKeys key) {
    KeyShortcut shortcut;
    shortcut.ShortcutFlags = flags;
    shortcut.Key = key;
    shortcut.OnlyModifiers = key == WbKeys::UNKNOWN;
    return shortcut;
}

// One frame: the keys held in it. A key held in this frame but not the last goes down in it.
inline void StepFrame(KeyBlock& block, const std::vector<WbKeys>& held) {
    Keyboard::PreviousState = Keyboard::CurrentState;
    Keyboard::CurrentState.fill(false);
    for (WbKeys key : held) Keyboard::CurrentState[static_cast<std::size_t>(key)] = true;
    KeyMap::UpdateModifierState();
    block.Update();
}

// Logs "Name+" for Pressed and "Name-" for Released of every action of a block, separated by spaces.
class EventLog {
public:
    explicit EventLog(KeyBlock& block) {
        for (const auto& [name, action] : block.KeyActions()) {
            std::string n = name;
            action->Pressed.Subscribe([this, n] { Add(n + "+"); });
            action->Released.Subscribe([this, n] { Add(n + "-"); });
        }
    }
    // The events since the last call.
    std::string Take() {
        std::string taken = text_;
        text_.clear();
        return taken;
    }

private:
    void Add(const std::string& event) { text_ += text_.empty() ? event : " " + event; }
    std::string text_;
};

}  // namespace wembric::testing
