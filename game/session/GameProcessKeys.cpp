// GameProcessClass: the key actions of a session. The movement, facing, jump, catch, throws, swings,
// skill slots and cancel wait while the action lock holds; the checks, views, pause, map and the
// practice actions work at any time while the session runs.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "entities/notation/NumberNotation.h"
#include "framework/core/RandomSource.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameProcessClass.h"
#include "game/session/SessionScreens.h"
#include "game/session/SessionSupport.h"
#include "game/skills/SkillSlotRules.h"
#include "game/storage/DataStorage.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {

using S = SessionSupport;
using wembric::RandomSource;

namespace {

// MoveTimer must reach this many milliseconds between two steps, so a held move key walks at most
// one column per 100 ms.
constexpr int32_t StepMilliseconds = 100;
// playerJump compares with <=, so a jump is refused until JumpTimer shows at least 125 whole
// milliseconds.
constexpr int32_t JumpAcceptedAfter = 124;
// ActionLock values that catchBall and batSwing set together with an ActionTimer restart. Until
// the timer reaches them, every locked action returns early.
constexpr int32_t CatchLock = 450;
constexpr int32_t SwingLock = 350;
// Force thresholds for the whoosh: below 71 weak, 71 up to below 176 medium, and 176 or more
// strong (a full 250 is strong).
constexpr float WeakWhooshBelow = 71;
constexpr float MediumWhooshBelow = 176;
// The listener column used when the character view is off, the middle of the 0..20 walking range.
constexpr float MiddleOfFloor = 10;

// Builds a file name from a stem and a number drawn from RandomSource with the bounds 1 and count.
// For example, "Player/Step" and a draw of 3 give "Player/Step3.ogg".
std::string Numbered(const std::string& stem, int32_t count) {
    return stem + std::to_string(RandomSource::Next(1, count)) + ".ogg";
}

void Speak(const std::string& key) { wembric::Speech::Speak(wembric::LanguagePack::GetString(key)); }

}  // namespace

// For example, 200 ms after a swing with ActionLock 350 the lock holds, and at 350 ms it no longer
// does. Catches, plain swings and leaps each restart the timer and set their own lock.
bool GameProcessClass::actionLocked() const { return ActionTimer.WholeMilliseconds() < ActionLock; }

// [SECTION] Moving and facing

void GameProcessClass::playerMoveLeft() { stepPlayer(-1); }

void GameProcessClass::playerMoveRight() { stepPlayer(1); }

// One step of a held move key, paced by the move timer. A step into a wall is a bump, which also
// counts as movement for the standing fine.
void GameProcessClass::stepPlayer(int32_t direction) {
    // Both checks come before the restart, so a refused press does not delay the next accepted
    // step.
    if (actionLocked() || MoveTimer.WholeMilliseconds() < StepMilliseconds) return;
    MoveTimer.Restart();
    int32_t wall = direction < 0 ? LeftWall : RightWall;
    // At column 0 going left, or 20 going right, the position, facing and step statistic stay
    // unchanged, and the bump sounds at the wall's column.
    if (direction < 0 ? PlayerX <= wall : PlayerX >= wall) {
        S::PlayAt("Player/Wall.ogg", wall, PlayerY);
        return;
    }
    PlayerX += direction;
    if (S::CountsStatistics()) S::GameData().Stats.StepsMade.Value += 1;
    // Walking also turns the player, without the turn sound that setFacing plays.
    Facing = direction < 0 ? 0 : 2;
    // Steps are silent while JumpState is rising or falling.
    if (JumpState == 0) S::PlayAt(Numbered("Player/Step", 5), PlayerX, PlayerY);
    if (ForceLoopSlot) ForceLoopSlot->UpdateCoordinates(static_cast<float>(PlayerX), static_cast<float>(PlayerY), false);
    moveListenersToPlayerView();
}

void GameProcessClass::moveListenersToPlayerView() {
    // The listeners follow the player only in the character view, and not while the ball view
    // holds them.
    if (CharacterView && !BallView) S::MoveListeners(static_cast<float>(PlayerX), static_cast<float>(PlayerY));
}

void GameProcessClass::setFacingLeft() { setFacing(0); }

void GameProcessClass::setFacingRight() { setFacing(2); }

void GameProcessClass::setFacing(int32_t facing) {
    // Turning to the facing already held does nothing and plays no sound.
    if (actionLocked() || Facing == facing) return;
    Facing = facing;
    S::PlayAt("Player/Turn.ogg", PlayerX, PlayerY);
}

void GameProcessClass::playerJump() {
    // A jump needs the bought feature and enough time on JumpTimer, which each jump step restarts.
    if (actionLocked() || JumpTimer.WholeMilliseconds() <= JumpAcceptedAfter || !JumpUnlocked) return;
    JumpTimer.Restart();
    // The frame update's jump steps use up these four rising steps, matching rows 1..4.
    JumpStepsLeft = 4;
    JumpState = 1;
    S::PlayAt(Numbered("Player/Jump", 2), PlayerX, PlayerY);
}

// [SECTION] Ball: catch, throw, swing

void GameProcessClass::catchBall() {
    // A catch is only armed here. CatchPending lets a later frame's resolution decide it, and the
    // 450 ms lock holds off other locked actions meanwhile.
    if (actionLocked() || !CatchUnlocked) return;
    std::string file = Numbered("Player/BallCatch", 3);
    S::PlayAt(file, PlayerX, PlayerY, static_cast<float>(RandomSource::Next(85, 115)));
    ActionTimer.Restart();
    ActionLock = CatchLock;
    CatchPending = true;
}

void GameProcessClass::throwBallHorizontal() { throwBall(false); }

void GameProcessClass::throwBallVertical() { throwBall(true); }

std::pair<int32_t, int32_t> GameProcessClass::getThrowSpeeds(bool vertical) const {
    // Vertical throws get a smaller sideways speed and a larger upward one than horizontal throws,
    // each drawn from RandomSource with the bounds shown.
    int32_t horizontal = vertical ? RandomSource::Next(1, 4) : RandomSource::Next(3, 7);
    int32_t upward = vertical ? RandomSource::Next(8, 16) : RandomSource::Next(4, 10);
    // Facing left negates the sideways speed, because columns grow to the right.
    if (Facing == 0) horizontal = -horizontal;
    return {horizontal, upward};
}

void GameProcessClass::throwBall(bool vertical) {
    // A throw sets no lock of its own and does not restart ActionTimer.
    if (actionLocked() || BallsInHand <= 0) return;
    auto [horizontal, upward] = getThrowSpeeds(vertical);
    std::optional<SkillEffect> effect;
    // A throw uses up only a selected Magnetism slot, at the session's Magnetism level. Any other
    // selection stays for the swing.
    if (SelectedSkillSlot && SelectedSkillSlot->SkillName == Skill::Names::Magnetism) {
        effect = SkillSlotRules::Activate(*SelectedSkillSlot, SkillLevels[static_cast<int32_t>(Skill::Names::Magnetism)]);
        SelectedSkillSlot = nullptr;
    }
    // The ball starts four rows above the player; the upward speed is passed before the sideways
    // one.
    Grid->AddBall(PlayerX, PlayerY + 4, upward, horizontal, effect);
    S::PointCounter().HoldingSeconds = 0;
    BallsInHand -= 1;
    std::string file = Numbered("Player/BallThrow", 6);
    S::PlayAt(file, PlayerX, PlayerY, static_cast<float>(RandomSource::Next(90, 120)));
}

void GameProcessClass::batSwingHorizontal() { batSwing(false); }

void GameProcessClass::batSwingVertical() { batSwing(true); }

void GameProcessClass::batSwing(bool vertical) {
    if (actionLocked()) return;
    // The whoosh plays even when the swing turns into a skill use.
    playSwingWhoosh();
    VerticalSwing = vertical;
    // These three skills replace the plain swing. They return before the lock and SwingPending are
    // set, so no swing resolution follows, and the selection is cleared whether the skill succeeds
    // or fails.
    Skill::Names selected = SelectedSkillSlot ? SelectedSkillSlot->SkillName : Skill::Names::None;
    if (selected == Skill::Names::ShadowStrike || selected == Skill::Names::ObjectSpawner ||
        selected == Skill::Names::BallLeap) {
        if (selected == Skill::Names::ShadowStrike) useShadowStrike();
        if (selected == Skill::Names::ObjectSpawner) useObjectSpawner();
        if (selected == Skill::Names::BallLeap) useBallLeap();
        SelectedSkillSlot = nullptr;
        return;
    }
    // SwingPending hands the swing to the frame's resolution, which uses VerticalSwing and the
    // force.
    ActionTimer.Restart();
    ActionLock = SwingLock;
    SwingPending = true;
}

void GameProcessClass::playSwingWhoosh() {
    const char* strength = Force < WeakWhooshBelow     ? "Player/BatWhooshWeak"
                           : Force < MediumWhooshBelow ? "Player/BatWhooshMedium"
                                                       : "Player/BatWhooshStrong";
    std::string file = Numbered(strength, 3);
    S::PlayAt(file, PlayerX, PlayerY, static_cast<float>(RandomSource::Next(90, 110)));
}

// [SECTION] Skills used at the swing

void GameProcessClass::useShadowStrike() {
    // Needs the full force of 250. When the force is short, the slot is still activated, at level
    // 1, and no skill use is counted.
    if (Force < MaximumForce) {
        S::Play(S::WorldSounds(), "Skills/Failed.ogg");
        SkillSlotRules::Activate(*SelectedSkillSlot, 1);
        return;
    }
    auto effect = SkillSlotRules::Activate(*SelectedSkillSlot, SkillLevels[static_cast<int32_t>(Skill::Names::ShadowStrike)]);
    Grid->StartShadowStrike(PlayerX, PlayerY, *effect);
    countSkillUse();
}

void GameProcessClass::useObjectSpawner() {
    if (Force < MaximumForce) {
        S::Play(S::WorldSounds(), "Skills/Failed.ogg");
        SkillSlotRules::Activate(*SelectedSkillSlot, 1);
        return;
    }
    S::Play(S::WorldSounds(), "Skills/ObjectSpawn.ogg");
    auto effect = SkillSlotRules::Activate(*SelectedSkillSlot, SkillLevels[static_cast<int32_t>(Skill::Names::ObjectSpawner)]);
    // The effect's first value goes to SpawnObjects; .at(0) throws if the effect carries no
    // values.
    Grid->SpawnObjects(effect->Values.at(0));
    countSkillUse();
}

// The leap needs no force: only the height between the player and the first ball in flight counts.
void GameProcessClass::useBallLeap() {
    // The slot is activated before the distance check, so a failed leap still activates it.
    auto effect = SkillSlotRules::Activate(*SelectedSkillSlot, SkillLevels[static_cast<int32_t>(Skill::Names::BallLeap)]);
    if (!Grid->Balls.empty()) {
        // Only the front ball counts, and only the difference in rows. For example, the player on
        // row 0 and the ball on row 6 with an effect value of 8 starts a leap with a lock of
        // 125*6+600 = 1350 ms.
        int32_t distance = std::abs(Grid->Balls.front()->Y - PlayerY);
        if (distance <= effect->Values.at(0)) {
            LeapSlot = S::WorldSounds().Play2D("Skills/BallLeap.ogg", PlayerX, PlayerY, false, 0, 100, 100, 0, false);
            // LeapState 1 hands the flight to the frame update's ball leap.
            LeapState = 1;
            ActionLock = 125 * distance + 600;
            ActionTimer.Restart();
            countSkillUse();
            return;
        }
    }
    S::Play(S::WorldSounds(), "Skills/Failed.ogg");
}

void GameProcessClass::countSkillUse() { S::CountSkillUse(); }

// [SECTION] Skill slots

void GameProcessClass::selectSkillSlot(int32_t index) {
    if (actionLocked()) return;
    // The slot keys pass 0..9; .at throws for an index outside the game data's slot list.
    SkillSlot& slot = S::GameData().SkillSlots.at(static_cast<std::size_t>(index));
    if (slot.SkillName == Skill::Names::None) return;
    // Skill names are compared, not slots, so another slot holding the same skill also cancels the
    // selection.
    if (SelectedSkillSlot && SelectedSkillSlot->SkillName == slot.SkillName) {
        skillSlotCancel();
        return;
    }
    SelectedSkillSlot = SkillSlotRules::Select(slot);
}

void GameProcessClass::skillSlot1() { selectSkillSlot(0); }
void GameProcessClass::skillSlot2() { selectSkillSlot(1); }
void GameProcessClass::skillSlot3() { selectSkillSlot(2); }
void GameProcessClass::skillSlot4() { selectSkillSlot(3); }
void GameProcessClass::skillSlot5() { selectSkillSlot(4); }
void GameProcessClass::skillSlot6() { selectSkillSlot(5); }
void GameProcessClass::skillSlot7() { selectSkillSlot(6); }
void GameProcessClass::skillSlot8() { selectSkillSlot(7); }
void GameProcessClass::skillSlot9() { selectSkillSlot(8); }
void GameProcessClass::skillSlot10() { selectSkillSlot(9); }

void GameProcessClass::skillSlotCancel() {
    // With nothing selected, cancel plays nothing and speaks nothing.
    if (actionLocked() || !SelectedSkillSlot) return;
    SelectedSkillSlot = nullptr;
    S::Play(S::WorldSounds(), "Skills/Deactivate.ogg");
    Speak("SkillSlotSelectCanceled");
}

// [SECTION] Views and checks

void GameProcessClass::switchCharacterView() {
    if (CharacterView) {
        disableCharacterView();
    } else {
        enableCharacterView(false);
    }
}

void GameProcessClass::enableCharacterView(bool silent) {
    CharacterView = true;
    // Unlike moveListenersToPlayerView, this moves the listeners to the player even while the ball
    // view is on.
    S::MoveListeners(static_cast<float>(PlayerX), static_cast<float>(PlayerY));
    if (!silent) S::Play(S::InterfaceSounds(), "Game/CharacterViewOn.ogg");
}

void GameProcessClass::disableCharacterView() {
    CharacterView = false;
    S::MoveListeners(MiddleOfFloor, 0);
    S::Play(S::InterfaceSounds(), "Game/CharacterViewOff.ogg");
}

void GameProcessClass::playPositionCheckSound() {
    if (CharacterView) {
        // In the character view the check sounds at the middle of the floor, and otherwise at the
        // player's cell.
        S::PlayAt("Player/PositionCheck.ogg", static_cast<int32_t>(MiddleOfFloor), 0);
    } else {
        S::PlayAt("Player/PositionCheck.ogg", PlayerX, PlayerY);
    }
}

void GameProcessClass::checkRemainingTime() {
    // Untimed sessions speak nothing.
    if (S::Untimed()) return;
    wembric::Speech::Speak(wembric::LanguagePack::GetString("GameTimeToEnd", std::to_string(TimeLeft)));
}

void GameProcessClass::checkPoints() {
    if (!S::ScoresPoints()) return;
    // The points are formatted with NumberNotation's default rounding before they are spoken.
    std::string points = wembric::NumberNotation::Format(S::PointCounter().Points, wembric::NumberNotation::DefaultRounding);
    wembric::Speech::Speak(wembric::LanguagePack::GetString("GamePoints", points));
}

void GameProcessClass::enableBallViewMode() {
    // With no ball in the room, the held key does nothing, not even on its first call.
    if (Grid->Balls.empty()) return;
    // Later calls while the key is held move the listeners to the front ball each time.
    if (BallView) {
        const Ball& ball = *Grid->Balls.front();
        S::MoveListeners(static_cast<float>(ball.X), static_cast<float>(ball.Y));
        return;
    }
    S::Play(S::WorldSounds(), "Game/BallViewOn.ogg");
    turnOnBallView();
}

void GameProcessClass::turnOnBallView() {
    S::ApplyPanMode(true);
    BallView = true;
    CeilingLoopSlot = S::LoopAt("Game/CeilLoop.ogg", 0, 49, 100);
    // If LoopAt returns no slot, the ball view is still on, but without the pitch and range
    // settings.
    if (CeilingLoopSlot) {
        CeilingLoopSlot->SetPitch(150);
        CeilingLoopSlot->SetRightRange(21);
    }
}

void GameProcessClass::disableBallViewMode() {
    // A release with the ball view already off does nothing.
    if (!BallView) return;
    S::Play(S::WorldSounds(), "Game/BallViewOff.ogg");
    turnOffBallView();
}

void GameProcessClass::turnOffBallView() {
    S::ApplyPanMode(false);
    // The listeners return to whichever view is active: the player's cell, or the middle of the
    // floor.
    if (CharacterView) {
        S::MoveListeners(static_cast<float>(PlayerX), static_cast<float>(PlayerY));
    } else {
        S::MoveListeners(MiddleOfFloor, 0);
    }
    S::DestroySlot(CeilingLoopSlot);
    BallView = false;
}

// [SECTION] Pause, map and the practice actions

void GameProcessClass::pauseGame() { openPauseMenu(); }

void GameProcessClass::openMap() {
    // The factory must be installed before the key fires. The check throws before anything is
    // paused.
    if (!SessionScreens::ObjectMap) throw std::logic_error("The session's object map is not set up");
    // The session stops before the map is pushed. The map's close callback captures this process,
    // so the process must outlive the screen.
    pauseSession();
    S::Play(S::MenuSounds(), "Game/MapOpen.ogg");
    S::Screens().Push(SessionScreens::ObjectMap(Grid->OccupiedCells, [this] { closeMap(); }));
}

void GameProcessClass::closeMap() {
    S::Play(S::MenuSounds(), "Game/MapClose.ogg");
    performGameUnpause();
}

void GameProcessClass::practiceInstantSkillRecharge() {
    bool recharged = false;
    // Clears the charge of every charging slot in the game data. The sound and speech follow only
    // if at least one slot was charging.
    for (SkillSlot& slot : S::GameData().SkillSlots) {
        if (!slot.Charging) continue;
        slot.ChargeTime = 0;
        slot.Charging = false;
        recharged = true;
    }
    if (!recharged) return;
    S::Play(S::WorldSounds(), "Skills/Recharged.ogg");
    Speak("GamePracticeInstantSkillRecharge");
}

void GameProcessClass::openSkillLevelsSetForm() {
    // As with the map, the check throws before pausing. The form receives this process, and its
    // callback resumes the session.
    if (!SessionScreens::SkillLevelsSetForm) throw std::logic_error("The session's skill-level form is not set up");
    pauseSession();
    S::Play(S::MenuSounds(), "Menu/Enter.ogg");
    S::Screens().Push(SessionScreens::SkillLevelsSetForm(*this, [this] { performGameUnpause(); }));
}

}  // namespace vantorel
