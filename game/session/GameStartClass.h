// GameStartClass: the countdown before a session: three counted seconds, one
// "Game/StartGameCount.ogg" a second, and done one second after the third.
#pragma once

#include <cstdint>

#include "framework/core/Timers.h"
#include "framework/screens/StateMachine.h"

namespace vantorel {

class GameStartClass : public wembric::States::IState {
public:
    static constexpr int32_t Counts = 3;

    // Time since the last count.
    wembric::DeltaBasedTimer Timer;
    // Counts played so far.
    int32_t Count = 0;
    // The countdown is over.
    bool Done = false;

    // Restarts the countdown from its beginning.
    void Restart();
    // Counts once a second; done at the fourth second.
    void Update(float ms) override;
};

}  // namespace vantorel
