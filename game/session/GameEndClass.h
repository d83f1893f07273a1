// GameEndClass: the end of a session. A session that ran out of time fades the world out under
// "Game/GameEnded.ogg", plays "Game/Reward.ogg", rewards its coins (and saves the game data), then
// counts the coins with a tick every 60 ms that speeds up every 20 ticks; Return skips the count.
// A lost session fades out under "Game/GameOver.ogg" for 2850 ms: no coins and no save. Either way
// the recording ends where the ending sound ends, or is dropped for a lost session when the options
// ask; after a lost session the menu music will start from its beginning.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/Timers.h"
#include "framework/screens/StateMachine.h"

namespace wembric {
class SoundManagerSlot;
}

namespace vantorel {

class GameEndClass : public wembric::States::IState {
public:
    // Phases.
    static constexpr int32_t Fading = 0;
    static constexpr int32_t WaitingForReward = 1;
    static constexpr int32_t GameOver = 2;
    static constexpr int32_t CountingCoins = 3;
    static constexpr int32_t Finished = 4;

    // Time in the current phase, or since the last coin tick.
    wembric::DeltaBasedTimer Timer;
    // The ending sound.
    std::shared_ptr<wembric::SoundManagerSlot> EndSoundSlot;
    // One of the phases above; Finished also before the start.
    int32_t Phase = Finished;
    // Coins still to count.
    int32_t CoinsLeft = 0;
    // Coins taken off per tick; grows every 20 ticks.
    int32_t CoinStep = 1;
    // Ticks since the last speed-up.
    int32_t CoinTicks = 0;
    // Speed-ups so far; they raise the pitch of the slide sound.
    int32_t CoinSlides = 0;
    // Return has cut the count short.
    bool CountSkipped = false;

    // Starts the ending of the kind the process ended with (1 time out, 2 lost); only while
    // Finished, and any other kind changes nothing more than the timer.
    void start(int32_t kind);
    // One frame of the current phase; Return during the count ends it after one more tick.
    void Update(float ms) override;

    // The coins for the final points (only positive points earn coins).
    static int32_t CalculateRewardCoins(int32_t points);

private:
    void fadeWorldSounds();
    void stepFade();
    void stepGameOver();
    void stepReward();
    void stepCoinCount();
    // Milliseconds the ending sound still has to play.
    int64_t endSoundTimeLeft() const;
};

}  // namespace vantorel
