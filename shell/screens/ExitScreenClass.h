// The way out of the game from the main menu: the music fades a little every frame; once it is
// silent and a moment has passed, the game data is saved and the program ends at the end of the
// frame.
#pragma once

#include "framework/core/Timers.h"
#include "framework/screens/Screen.h"

namespace vantorel {

class ExitScreenClass : public wembric::Screen {
public:
    // Music volume taken off each frame (from the default 20 the fade takes 11 frames).
    static constexpr float FadeStep = 1.9f;
    // Whole milliseconds that must have passed, beyond this, before the program ends.
    static constexpr int ExitDelayMs = 350;

    // Frame time since the screen was made.
    wembric::DeltaBasedTimer Timer;

    // Fades the music; once it is silent and the delay has passed, saves and asks for the exit.
    void Update(float ms) override;

private:
    bool exitRequested_ = false;
};

}  // namespace vantorel
