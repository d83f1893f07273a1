// Game1: Vantorel's game object on the framework's Game.
#pragma once

#include "framework/core/Game.h"

namespace vantorel {

class Game1 : public wembric::Game {
public:
    void Initialize() override;
    void Update(float ms) override;

    // Sets the pan and volume steps of the world and object sound managers from the stored pan
    // mode and the session's ball view, then their maximum distance (1000) and slot-clean
    // frequency (2). Each setting raises its change event only when its value changes.
    static void ApplyPanMode(bool ballView);
};

}  // namespace vantorel
