// A stack of states for screens that run in stages (the session's start, process and end). It has
// no behaviour beyond the stack: its user pushes, pops, looks at the top and updates it.
#pragma once

#include <memory>
#include <vector>

#include "framework/screens/IUpdatable.h"

namespace wembric::States {

class IState : public IUpdatable {};

class StateMachine {
public:
    std::vector<std::shared_ptr<IState>> States;

    void Push(std::shared_ptr<IState> state) { States.push_back(std::move(state)); }
    // Removes the top state; nothing happens on an empty machine.
    void Pop() {
        if (!States.empty()) States.pop_back();
    }
    std::shared_ptr<IState> Peek() const { return States.empty() ? nullptr : States.back(); }
    bool Empty() const { return States.empty(); }
    // Updates the top state, keeping it alive while it runs (it may pop itself).
    void Update(float ms) {
        if (auto top = Peek()) top->Update(ms);
    }
};

}  // namespace wembric::States
