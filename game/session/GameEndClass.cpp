/*
 * Runs the session's ending as a phase machine that Update steps once a frame: each step method
 * acts only in its own phase and restarts Timer when it moves on. start enters Fading for a
 * time-out or GameOver for a lost session; Fading leads to WaitingForReward, then CountingCoins,
 * then Finished, while GameOver goes straight to Finished. The ending sound's slot is kept so that
 * the recording can be stopped when that sound ends.
 */
#include "game/session/GameEndClass.h"

#include <algorithm>

#include "framework/input/Keyboard.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/SaturatingMath.h"
#include "game/points/GamePointCounter.h"
#include "game/points/RewardCoinFormula.h"
#include "game/session/GameScreenClass.h"
#include "game/session/SessionRecording.h"
#include "game/session/SessionSupport.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using S = SessionSupport;

namespace {

constexpr int32_t FadeMilliseconds = 1500;
constexpr int32_t RewardMilliseconds = 750;
constexpr int32_t GameOverMilliseconds = 2850;
constexpr int32_t CoinTickMilliseconds = 60;
constexpr int32_t TicksPerSlide = 20;

}  // namespace

int32_t GameEndClass::CalculateRewardCoins(int32_t points) { return RewardCoinFormula::Calculate(points); }

void GameEndClass::start(int32_t kind) {
    // An ending already in progress is never restarted.
    if (Phase != Finished) return;
    CoinsLeft = 0;
    Timer.Restart();
    const char* sound = nullptr;
    int32_t next = Finished;
    if (kind == 1) {
        sound = "Game/GameEnded.ogg";
        next = Fading;
    } else if (kind == 2) {
        // A session abandoned from the pause menu was paused together with its recorder.
        SessionRecording::Resume();
        sound = "Game/GameOver.ogg";
        next = GameOver;
    } else {
        return;
    }
    // The slot is kept for endSoundTimeLeft.
    EndSoundSlot = S::InterfaceSounds().Play(sound, false, 0, 100, 100, 0);
    Phase = next;
}

void GameEndClass::Update(float) {
    stepFade();
    stepGameOver();
    stepReward();
    stepCoinCount();
    if (wembric::Keyboard::IsKeyPressed(wembric::WbKeys::RETURN) && Phase == CountingCoins && !CountSkipped) {
        CountSkipped = true;
        // With one coin left, the next tick takes at least one off and the tick after that
        // finishes the phase.
        CoinsLeft = 1;
    }
}

void GameEndClass::fadeWorldSounds() {
    float volume = S::WorldSounds().Volume();
    // A volume above 100 snaps to 100 and a negative one to 0; otherwise it falls one VolumeStep
    // per frame, so a step below 0 is caught next frame. Exactly 0 is left alone.
    if (volume > 100) {
        S::SetGameSoundsVolume(100);
    } else if (volume > 0) {
        S::SetGameSoundsVolume(S::RoundToHundredths(volume - GameScreenClass::VolumeStep));
    } else if (volume < 0) {
        S::SetGameSoundsVolume(0);
    }
}

int64_t GameEndClass::endSoundTimeLeft() const {
    // 0 when the slot is gone, no longer live or no longer playing; otherwise the sound's length
    // minus its playback position.
    if (!EndSoundSlot || !EndSoundSlot->IsLive()) return 0;
    wembric::Sound& sound = EndSoundSlot->Sound();
    bool playing = false;
    sound.System().IsPlaying(sound.Channel, playing);
    if (!playing) return 0;
    return static_cast<int64_t>(sound.GetLength()) - EndSoundSlot->PlaybackPosition();
}

void GameEndClass::stepFade() {
    if (Phase != Fading) return;
    fadeWorldSounds();
    // Both are needed: more than 1500 ms in the phase and the world fully silent.
    if (Timer.WholeMilliseconds() <= FadeMilliseconds || S::WorldSounds().Volume() != 0) return;
    Timer.Restart();
    SessionRecording::Stop(endSoundTimeLeft());
    S::Play(S::InterfaceSounds(), "Game/Reward.ogg");
    Phase = WaitingForReward;
}

void GameEndClass::stepReward() {
    if (Phase != WaitingForReward || Timer.WholeMilliseconds() <= RewardMilliseconds) return;
    Timer.Restart();
    GamePointCounter& counter = S::PointCounter();
    GameDataStorage& data = S::GameData();
    // Points of 0 or less leave CoinsLeft at 0, so the count ends on its first tick, 60 ms later.
    if (counter.Points > 0) {
        int32_t coins = CalculateRewardCoins(counter.Points);
        CoinsLeft = coins;
        counter.RewardCoins = coins;
        data.Coins = SaturatingAdd(data.Coins, coins);
    }
    StatItem& maximum = data.Stats.MaximumPoints;
    // The best score and the save happen even when no coins were earned.
    maximum.Value = std::max(maximum.Value, static_cast<double>(counter.Points));
    DataStorage::SaveGameData();
    Phase = CountingCoins;
}

void GameEndClass::stepCoinCount() {
    if (Phase != CountingCoins || Timer.WholeMilliseconds() < CoinTickMilliseconds) return;
    Timer.Restart();
    if (CoinsLeft <= 0) {
        Phase = Finished;
        return;
    }
    // Example: ticks 1 to 20 take 1 coin each; the 20th plays the slide at pitch 55 and raises the
    // step to 2. Past 10 each raise adds 2 more, so 10 becomes 13, then 16; the pitch stops at 300
    // from the 17th slide on.
    CoinsLeft -= CoinStep;
    CoinTicks += 1;
    S::Play(S::InterfaceSounds(), "Game/RewardCoin.ogg");
    if (CoinTicks < TicksPerSlide) return;
    CoinTicks = 0;
    S::Play(S::InterfaceSounds(), "Game/RewardSlide.ogg", static_cast<float>(std::min(300, 15 * CoinSlides + 55)));
    CoinStep += 1;
    CoinSlides += 1;
    if (CoinStep > 10) CoinStep += 2;
    if (CoinStep > 20) CoinStep += 3;
    if (CoinStep > 30) CoinStep += 4;
}

void GameEndClass::stepGameOver() {
    if (Phase != GameOver) return;
    fadeWorldSounds();
    if (Timer.WholeMilliseconds() <= GameOverMilliseconds) return;
    Timer.Restart();
    // A lost session drops its recording only when the options ask; otherwise it keeps it up to
    // the end of the ending sound.
    if (S::Options().RecordingCancellation) {
        SessionRecording::Cancel();
    } else {
        SessionRecording::Stop(endSoundTimeLeft());
    }
    wembric::Sound& music = S::Music();
    // Rewinds the music channel so the menu music starts from its beginning.
    music.System().SetPosition(music.Channel, 0);
    Phase = Finished;
}

}  // namespace vantorel
