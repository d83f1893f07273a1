// GameProcessClass: the session's life, its frame and its pause. The key actions are in
// GameProcessKeys.cpp.
#include "game/session/GameProcessClass.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

#include "framework/keys/KeyMap.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameScreenClass.h"
#include "game/session/SessionRecording.h"
#include "game/session/SessionScreens.h"
#include "game/session/SessionSupport.h"
#include "game/skills/SkillSlotRules.h"
#include "game/storage/DataStorage.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {

using S = SessionSupport;

namespace {

// The session's clock, fines and countdown advance once per 1000 ms of TickTimer.
constexpr int32_t TickMilliseconds = 1000;
// After this much ramp time the volume jumps to its target instead of stepping.
constexpr int32_t VolumeRampMilliseconds = 4999;
constexpr int32_t SwingDelay = 100;
constexpr int32_t CatchDelay = 150;
constexpr int32_t JumpStepMilliseconds = 100;
constexpr int32_t FallStepMilliseconds = 76;
constexpr int32_t LeapStepMilliseconds = 50;
constexpr int32_t LeapSwingMilliseconds = 100;
constexpr int32_t CountdownSeconds = 10;
// The practice cue plays while a bounced ball is within 3 columns and 3 rows of the player.
constexpr int32_t PracticeCueReach = 3;
// The leap stops chasing once the ball is within 2 columns and 2 rows.
constexpr int32_t LeapArrival = 2;

// One step toward the target: 1, -1, or 0 when already there.
int32_t Toward(int32_t from, int32_t to) { return from < to ? 1 : (from > to ? -1 : 0); }

}  // namespace

// The base recharge is 75 force a second spread over the frames: at 60 fps, 1.25 a frame.
GameProcessClass::GameProcessClass() : ForcePerFrame(75.0f / S::FramesPerSecond()) { reset(); }

// The subscribed lambdas capture this, so they must be removed before the object goes away.
GameProcessClass::~GameProcessClass() { unbindKeys(); }

// [SECTION] Life of the session

void GameProcessClass::reset() {
    // The player starts at column 10, with full force, one ball in hand and the features the game
    // data has unlocked.
    const GameDataStorage& data = S::GameData();
    PlayerX = 10;
    JumpUnlocked = data.JumpFeatureUnlocked;
    CatchUnlocked = data.BallCatchFeatureUnlocked;
    Force = MaximumForce;
    ForceFull = true;
    BallsInHand = 1;
    // Wide enough for any bonus a save can hold; a session never starts with less than no time.
    TimeLeft = static_cast<int32_t>(std::clamp<int64_t>(int64_t{SessionSeconds} + data.TimeAuraBonus(), 0,
                                                         std::numeric_limits<int32_t>::max()));
}

// bindPracticeKeys reads boundKeys_, which bindSessionKeys sets, so the session keys must be bound
// first.
void GameProcessClass::start() {
    reset();
    bindSessionKeys();
    if (S::IsPractice()) bindPracticeKeys();
    loadSkillLevels();
    // The listeners start at the player's starting column 10, row 0.
    S::MoveListeners(10, 0);
    const OptionsStorage& options = S::Options();
    if (options.SaveCharacterView && options.CharacterViewEnabled) enableCharacterView(true);
    Ended = Running;
    ActionTimer.Restart();
    TickTimer.Restart();
    VolumeRampTimer.Restart();
    JumpTimer.Restart();
    Grid = std::make_unique<GameObjectGrid>();
}

void GameProcessClass::loadSkillLevels() {
    GameDataStorage& data = S::GameData();
    PowerRecoveringLevel = data.PowerRecoveringLevel;
    SkillLevels.clear();
    // Cleared first so that levels from an earlier session don't remain; keyed by the skill kind
    // as an int.
    for (const Skill* skill : data.Skills()) SkillLevels[static_cast<int32_t>(skill->Kind())] = skill->Level;
}

// The order matters: force charges before the swing uses it, and the tick's fines are applied
// before checkGameOver, so a frame where time runs out and the points fall below LosingPoints ends
// as Lost.
void GameProcessClass::Update(float ms) {
    if (Ended != Running) return;
    // Only modes that count statistics add the frame's milliseconds to the total playing time.
    if (S::CountsStatistics()) S::GameData().Stats.TotalGamingTime.Value += ms;
    Grid->Update();
    rampVolume();
    S::PointCounter().ExpireStreaks();
    chargeForce();
    resolveSwing();
    updatePracticeCue();
    tickSecond();
    checkGameOver();
    stepJumpUp();
    stepLanding();
    resolveCatch();
    updateBallLeap();
    updateKeyBlocks();
}

// [SECTION] Steps of a frame

void GameProcessClass::rampVolume() {
    wembric::SoundManager& world = S::WorldSounds();
    float target = S::Options().GameVolume;
    float volume = world.Volume();
    // Below the target the volume rises one VolumeStep a frame, or jumps to the target once the
    // ramp timer passes 4999 ms.
    if (volume < target) {
        if (VolumeRampTimer.WholeMilliseconds() > VolumeRampMilliseconds) {
            S::SetGameSoundsVolume(target);
        } else {
            S::SetGameSoundsVolume(S::RoundToHundredths(volume + GameScreenClass::VolumeStep));
        }
    }
    // A volume above the target, such as after the game volume was lowered, snaps down at once.
    if (world.Volume() > target) S::SetGameSoundsVolume(target);
}

float GameProcessClass::getForcePerFrame() const {
    auto framesPerSecond = static_cast<uint32_t>(S::FramesPerSecond());
    // Each Power Recovering level adds a bonus that depends on the frame rate to the base recharge
    // per frame.
    return ForcePerFrame + static_cast<float>(PowerRecoveringLevel) * GameDataStorage::PowerRecoveringBonus(framesPerSecond);
}

void GameProcessClass::chargeForce() {
    if (ForceFull) return;
    if (Force < MaximumForce) {
        Force += getForcePerFrame();
        // The loop's pitch follows the charge: half the maximum force gives 77.5, a full charge
        // 155.
        float pitch = S::RoundToHundredths(Force / MaximumForce * 100.0f * 1.55f);
        if (ForceLoopSlot) {
            ForceLoopSlot->SetPitch(pitch);
        } else {
            ForceLoopSlot = S::LoopAt("Player/ForceLoop.ogg", PlayerX, PlayerY, pitch);
        }
        return;
    }
    // Reached on the first frame that finds the force at or above the maximum: it is clamped, the
    // loop stops and the full cue plays once.
    Force = MaximumForce;
    S::DestroySlot(ForceLoopSlot);
    S::PlayAt("Player/ForceFull.ogg", PlayerX, PlayerY);
    ForceFull = true;
}

void GameProcessClass::resolveSwing() {
    // A swing resolves only after more than 100 ms of ActionTimer.
    if (!SwingPending || ActionTimer.WholeMilliseconds() <= SwingDelay) return;
    // Only these two skills are applied through the swing; any other selected skill is left
    // selected here.
    bool ballSkill = SelectedSkillSlot && (SelectedSkillSlot->SkillName == Skill::Names::Immateriality ||
                                           SelectedSkillSlot->SkillName == Skill::Names::SuperElasticity);
    std::optional<SkillEffect> effect;
    if (ballSkill) {
        effect = SkillSlotRules::Activate(*SelectedSkillSlot,
                                          SkillLevels[static_cast<int32_t>(SelectedSkillSlot->SkillName)]);
    }
    // A vertical swing passes 1 as its direction, a horizontal one the player's facing.
    bool hit = Grid->TryBatHit(PlayerX, PlayerY, Force, VerticalSwing ? 1 : Facing, effect);
    if (ballSkill && !hit) {
        S::Play(S::WorldSounds(), "Skills/Failed.ogg");
        SelectedSkillSlot = nullptr;
    }
    if (hit) SelectedSkillSlot = nullptr;
    // Every swing, hit or miss, spends all the force, so charging starts again on the next frame.
    Force = 0;
    SwingPending = false;
    ForceFull = false;
}

void GameProcessClass::updatePracticeCue() {
    if (!S::PracticeHitCue()) return;
    // Each ball in turn creates or destroys the slot, so with several balls the last one in the
    // list decides what is left after the loop.
    for (const auto& ball : Grid->Balls) {
        bool inReach = std::abs(PlayerX - ball->X) <= PracticeCueReach && std::abs(PlayerY - ball->Y) <= PracticeCueReach &&
                       ball->FloorBounces > 0;
        if (inReach) {
            if (!PracticeCueSlot) PracticeCueSlot = S::WorldSounds().Play("Game/PracticeBallHit.ogg", true, 0, 100, 100, 0);
        } else {
            S::DestroySlot(PracticeCueSlot);
        }
    }
}

void GameProcessClass::tickSecond() {
    if (TickTimer.WholeMilliseconds() < TickMilliseconds) return;
    TickTimer.Restart();
    // Untimed modes keep their time; a TimeLeft that starts at 0 still ends the session on its
    // first tick.
    if (!S::Untimed()) TimeLeft -= 1;
    GamePointCounter& points = S::PointCounter();
    if (BallsInHand > 0) points.ApplyHoldingFine();
    // A MoveTimer under 1000 ms counts as a step within the last second and clears the still
    // count.
    if (MoveTimer.WholeMilliseconds() < TickMilliseconds) {
        points.StandingSeconds = 0;
    } else {
        points.ApplyStandingFine();
    }
    for (SkillSlot& slot : S::GameData().SkillSlots) SkillSlotRules::Recharge(slot);
    // A beep on each of the last ten seconds.
    if (TimeLeft > 0 && TimeLeft <= CountdownSeconds) S::Play(S::InterfaceSounds(), "Game/EndGameCount.ogg");
    if (TimeLeft <= 0) Ended = TimeRanOut;
}

void GameProcessClass::checkGameOver() {
    if (S::PointCounter().Points < LosingPoints) Ended = Lost;
}

void GameProcessClass::stepJumpUp() {
    // JumpState 1 rises one row per 100 ms; the post-decrement switches to falling after the last
    // step, so a JumpStepsLeft of 3 rises 3 rows.
    if (JumpState != 1 || JumpTimer.WholeMilliseconds() <= JumpStepMilliseconds) return;
    JumpTimer.Restart();
    PlayerY += 1;
    if (JumpStepsLeft-- == 1) JumpState = 2;
}

void GameProcessClass::stepLanding() {
    if (JumpState != 2 || JumpTimer.WholeMilliseconds() < FallStepMilliseconds) return;
    JumpTimer.Restart();
    PlayerY -= 1;
    // The fall goes one row past the floor: from row 3 the steps reach 2, 1, 0 and then -1, which
    // lands the player and puts them back on 0.
    if (PlayerY >= 0) return;
    JumpStepsLeft = 0;
    S::PlayAt("Player/Land.ogg", PlayerX, -1);
    PlayerY = 0;
    JumpState = 0;
}

void GameProcessClass::resolveCatch() {
    // The catch resolves after 150 ms of ActionTimer and is spent whether or not a ball was
    // caught.
    if (!CatchPending || ActionTimer.WholeMilliseconds() < CatchDelay) return;
    if (Grid->TryCatch(PlayerX, PlayerY)) {
        BallsInHand += 1;
        S::DestroySlot(PracticeCueSlot);
        if (BallView) turnOffBallView();
    }
    CatchPending = false;
}

void GameProcessClass::updateBallLeap() {
    if (LeapSlot) {
        // The leap's sound follows the player every frame and is released once inactive.
        LeapSlot->UpdateCoordinates(static_cast<float>(PlayerX), static_cast<float>(PlayerY), false);
        LeapSlot->Update(false);
        if (!LeapSlot->Active()) LeapSlot.reset();
    }
    if (LeapState == 1 && MoveTimer.WholeMilliseconds() > LeapStepMilliseconds) {
        MoveTimer.Restart();
        if (Grid->Balls.empty()) {
            // The ball was caught on the way: the leap ends and the player falls back.
            LeapState = 0;
            // A player in the air falls back; on the floor the jump state stays as it was.
            JumpState = PlayerY > 0 ? 2 : JumpState;
            return;
        }
        const Ball& ball = *Grid->Balls.front();
        // A ball can stand a column beyond a wall for a step; the player stops at the wall.
        PlayerX = std::clamp(PlayerX + Toward(PlayerX, ball.X), LeftWall, RightWall);
        PlayerY += Toward(PlayerY, ball.Y);
        // The listeners follow the player only in character view and not while ball view holds
        // them.
        if (CharacterView && !BallView) S::MoveListeners(static_cast<float>(PlayerX), static_cast<float>(PlayerY));
        // Within 2 on both axes the chase ends; the swing comes after more than 100 ms more, and
        // since resolveSwing runs earlier in the frame it resolves on a later frame.
        if (std::abs(PlayerX - ball.X) <= LeapArrival && std::abs(PlayerY - ball.Y) <= LeapArrival) {
            LeapState = 2;
            playSwingWhoosh();
        }
    } else if (LeapState == 2 && MoveTimer.WholeMilliseconds() > LeapSwingMilliseconds) {
        SwingPending = true;
        LeapState = 0;
        JumpState = 2;
    }
}

// [SECTION] Pause

void GameProcessClass::pauseOnFocusLoss() {
    // Already paused: the focus loss changes nothing.
    if (S::PointCounter().Paused) return;
    if (S::Options().PauseWhenWindowLostFocus && Ended == Running) openPauseMenu();
}

void GameProcessClass::openPauseMenu() {
    // Checked before anything is paused, so a missing menu leaves the session running.
    if (!SessionScreens::PauseMenu) throw std::logic_error("The session's pause menu is not set up");
    pauseSession();
    S::Play(S::MenuSounds(), "Menu/Pause.ogg");
    S::Screens().Push(SessionScreens::PauseMenu(TimeLeft));
}

void GameProcessClass::pauseSession() {
    // The recorder is paused first and resumed last in performGameUnpause, so neither change of
    // state is recorded half done.
    SessionRecording::Pause();
    ActionTimer.Paused = true;
    TickTimer.Paused = true;
    JumpTimer.Paused = true;
    if (BallView) turnOffBallView();
    S::InterfaceSounds().PauseAllSlots();
    S::WorldSounds().PauseAllSlots();
    S::ObjectSounds().PauseAllSlots();
    S::PointCounter().Pause();
    if (Grid) Grid->Pause();
}

void GameProcessClass::performGameUnpause() {
    ActionTimer.Paused = false;
    TickTimer.Paused = false;
    JumpTimer.Paused = false;
    S::InterfaceSounds().ResumeAllSlots();
    S::WorldSounds().ResumeAllSlots();
    S::ObjectSounds().ResumeAllSlots();
    S::PointCounter().Resume();
    if (Grid) Grid->Resume();
    SessionRecording::Resume();
}

void GameProcessClass::continueGame() {
    S::Play(S::MenuSounds(), "Menu/Unpause.ogg");
    performGameUnpause();
}

// [SECTION] Key binding

void GameProcessClass::bind(wembric::KeyAction& action, void (GameProcessClass::*handler)(), bool onRelease) {
    wembric::Event<>& event = onRelease ? action.Released : action.Pressed;
    // The event and its token are stored so that unbindKeys can unsubscribe each handler later.
    keyHandlers_.emplace_back(&event, event.Subscribe([this, handler] { (this->*handler)(); }));
}

void GameProcessClass::bindSessionKeys() {
    // The map is taken from DataStorage only when none is bound yet, so a rebind keeps the map it
    // has just set.
    if (!boundKeys_) boundKeys_ = DataStorage::KeyMaps;
    if (!boundKeys_) throw std::logic_error("The key configuration is not loaded");
    wembric::KeyBlock& block = boundKeys_->GetBlock(DataStorage::SessionKeysBlock);
    using P = GameProcessClass;
    // Each action name of the session block is paired with the handler its press runs.
    static const std::pair<const char*, void (P::*)()> actions[] = {
        {"PlayerMoveLeft", &P::playerMoveLeft},
        {"PlayerMoveRight", &P::playerMoveRight},
        {"SetPlayerFacingLeft", &P::setFacingLeft},
        {"SetPlayerFacingRight", &P::setFacingRight},
        {"PlayerJump", &P::playerJump},
        {"PlayerCatchBall", &P::catchBall},
        {"ThrowBallHorizontal", &P::throwBallHorizontal},
        {"ThrowBallVertical", &P::throwBallVertical},
        {"HorizontalBatSwing", &P::batSwingHorizontal},
        {"VerticalBatSwing", &P::batSwingVertical},
        {"SkillSlotCancel", &P::skillSlotCancel},
        {"SkillSlot1", &P::skillSlot1},
        {"SkillSlot2", &P::skillSlot2},
        {"SkillSlot3", &P::skillSlot3},
        {"SkillSlot4", &P::skillSlot4},
        {"SkillSlot5", &P::skillSlot5},
        {"SkillSlot6", &P::skillSlot6},
        {"SkillSlot7", &P::skillSlot7},
        {"SkillSlot8", &P::skillSlot8},
        {"SkillSlot9", &P::skillSlot9},
        {"SkillSlot10", &P::skillSlot10},
        {"SwitchCharacterCameraMode", &P::switchCharacterView},
        {"PlayCheckPositionSound", &P::playPositionCheckSound},
        {"CheckRemainingTime", &P::checkRemainingTime},
        {"CheckPoints", &P::checkPoints},
        {"SwitchBallViewMode", &P::enableBallViewMode},
        {"PauseGame", &P::pauseGame},
        {"OpenMap", &P::openMap},
    };
    for (const auto& [name, handler] : actions) bind(block.GetAction(name), handler);
    // The ball-view key is also bound on release, so ball view lasts only while the key is held.
    bind(block.GetAction("SwitchBallViewMode"), &P::disableBallViewMode, true);
}

void GameProcessClass::bindPracticeKeys() {
    wembric::KeyBlock& block = boundKeys_->GetBlock(DataStorage::PracticeKeysBlock);
    bind(block.GetAction("PracticeInstantSkillRecharge"), &GameProcessClass::practiceInstantSkillRecharge);
    bind(block.GetAction("PracticeSetSkillLevels"), &GameProcessClass::openSkillLevelsSetForm);
    // Remembered so that a rebind restores the practice keys too.
    practiceKeysBound_ = true;
}

void GameProcessClass::unbindKeys() {
    for (auto& [event, token] : keyHandlers_) event->Unsubscribe(token);
    keyHandlers_.clear();
    practiceKeysBound_ = false;
}

// The key configuration can be rebuilt while the session is paused (the options form's key reset);
// the handlers then move to the new map, so the session's keys keep working.
void GameProcessClass::rebindKeysIfReplaced() {
    if (DataStorage::KeyMaps == boundKeys_) return;
    // Read before unbindKeys, which clears it.
    bool practice = practiceKeysBound_;
    unbindKeys();
    boundKeys_ = DataStorage::KeyMaps;
    bindSessionKeys();
    if (practice) bindPracticeKeys();
}

void GameProcessClass::updateKeyBlocks() {
    // Rebinding first makes this frame poll the blocks of the current map.
    rebindKeysIfReplaced();
    boundKeys_->GetBlock(DataStorage::SessionKeysBlock).Update();
    // The practice block is polled only in a practice session.
    if (S::IsPractice()) boundKeys_->GetBlock(DataStorage::PracticeKeysBlock).Update();
}

}  // namespace vantorel
