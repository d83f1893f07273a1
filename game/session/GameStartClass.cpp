/*
 * Uses its timer to count whole seconds on each Update: each second plays a count sound until
 * three have played, and the next second sets Done, which GameScreenClass polls.
 */
#include "game/session/GameStartClass.h"

#include "game/session/SessionSupport.h"

namespace vantorel {

void GameStartClass::Restart() {
    Timer.Restart();
    Count = 0;
    Done = false;
}

void GameStartClass::Update(float) {
    if (Done || Timer.WholeMilliseconds() < 1000) return;
    Timer.Restart();
    if (Count == Counts) {
        Done = true;
        return;
    }
    Count += 1;
    SessionSupport::Play(SessionSupport::InterfaceSounds(), "Game/StartGameCount.ogg");
}

}  // namespace vantorel
