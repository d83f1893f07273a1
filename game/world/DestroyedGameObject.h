// DestroyedGameObject: the destroy sound of an object, held back while the object falls and then
// played on the floor below where it stood.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/Timers.h"

namespace vantorel {

class DestroyedGameObject {
public:
    // A waiting sound `soundName` at column x, heard after `delay` ms.
    DestroyedGameObject(int32_t x, std::string soundName, int32_t delay);

    // The file to play.
    std::string SoundName;
    // Time since the object was destroyed.
    wembric::DeltaBasedTimer Timer;
    // The column the object stood in.
    int32_t X = 0;
    // Milliseconds of the fall.
    int32_t Delay = 0;
    // Still waiting to be heard.
    bool Active = true;

    // Plays the sound at (X, 0) on the world sounds once the delay has passed, then turns inactive.
    void Update();
};

}  // namespace vantorel
