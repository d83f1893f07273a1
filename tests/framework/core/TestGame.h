// A minimal game on the fake window layer, for stepping frames by hand.
#pragma once

#include <functional>
#include <vector>

#include "framework/core/Game.h"

namespace wembric::testing {

class TestGame : public Game {
public:
    std::vector<float> Deltas;
    std::function<void()> OnUpdate;

    void Initialize() override {}
    void Update(float ms) override {
        Deltas.push_back(ms);
        if (OnUpdate) OnUpdate();
        Screens.UpdateTop(ms);
    }
};

}  // namespace wembric::testing
