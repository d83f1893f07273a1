// Game1: Vantorel's game object on the framework's Game.
#pragma once

#include "framework/core/Game.h"

namespace vantorel {

class Game1 : public wembric::Game {
public:
    void Initialize() override;
    void Update(float ms) override;
};

}  // namespace vantorel
