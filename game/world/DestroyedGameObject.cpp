/*
 * Holds one delayed destroy sound: the grid calls Update each frame and drops the entry once it
 * has played and turned inactive.
 */
#include "game/world/DestroyedGameObject.h"

#include <utility>

#include "game/session/SessionSupport.h"

namespace vantorel {

using S = SessionSupport;

DestroyedGameObject::DestroyedGameObject(int32_t x, std::string soundName, int32_t delay)
    : SoundName(std::move(soundName)), X(x), Delay(delay) {}

void DestroyedGameObject::Update() {
    if (!Active || Timer.WholeMilliseconds() < Delay) return;
    S::PlayAt(SoundName, X, 0);
    Active = false;
}

}  // namespace vantorel
