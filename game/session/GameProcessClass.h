// GameProcessClass: the running part of a game session, between the start countdown and the end.
// It holds the player (column, row, facing, bat force, jump and catch), the room, the selected skill
// slot and the session's skill levels, the time left and the end flag, and the timers that pace
// them. Once a frame it advances the room, ramps the world sound up, charges the bat force,
// resolves the swings and catches the keys started, plays the practice cue, runs the one-second
// tick (time, fines, recharge, countdown), detects the two endings, moves the jump and the ball
// leap, and lets the session key map fire the key actions (GameProcessKeys.cpp). It also pauses and
// resumes the whole session for the pause menu, the object map and the practice skill-level form.
//
// Room coordinates: columns grow to the right (the player walks on 0..20), rows grow upward (0 is
// the floor). Facing and bat directions: 0 left, 1 up (vertical swing), 2 right. A new process is
// made for every session; all of it runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Event.h"
#include "framework/core/Timers.h"
#include "framework/screens/StateMachine.h"

namespace wembric {
class KeyAction;
class KeyMap;
class SoundManagerSlot;
}  // namespace wembric

namespace vantorel {

class GameObjectGrid;
class SkillSlot;

class GameProcessClass : public wembric::States::IState {
public:
    // Session ends.
    static constexpr int32_t Running = 0;
    static constexpr int32_t TimeRanOut = 1;
    static constexpr int32_t Lost = 2;
    // Points below this end the session as lost.
    static constexpr int32_t LosingPoints = -999;
    static constexpr float MaximumForce = 250;
    static constexpr int32_t SessionSeconds = 300;
    // The columns the player stands on lie between the two walls.
    static constexpr int32_t LeftWall = 0;
    static constexpr int32_t RightWall = 20;

    // Every field 0, false or null except the force rate, the timers and the values of reset.
    GameProcessClass();
    // Removes the handlers it attached to the key actions, should the session end without finish.
    ~GameProcessClass() override;
    GameProcessClass(const GameProcessClass&) = delete;
    GameProcessClass& operator=(const GameProcessClass&) = delete;

    // [SECTION] Timers and sound slots
    // Since the player's last step (a leap step restarts it too).
    wembric::DeltaBasedTimer MoveTimer;
    // Since the last swing, catch or leap; the action lock is measured on it.
    wembric::DeltaBasedTimer ActionTimer;
    // The one-second tick.
    wembric::DeltaBasedTimer TickTimer;
    // Since the session started; caps the world sound's ramp at 5 s.
    wembric::DeltaBasedTimer VolumeRampTimer;
    // Since the last jump step.
    wembric::DeltaBasedTimer JumpTimer;
    // The force loop while the force charges.
    std::shared_ptr<wembric::SoundManagerSlot> ForceLoopSlot;
    // The ball-leap sound, following the player.
    std::shared_ptr<wembric::SoundManagerSlot> LeapSlot;
    // The practice cue while a bounced ball is within reach.
    std::shared_ptr<wembric::SoundManagerSlot> PracticeCueSlot;
    // The ceiling loop of the ball view.
    std::shared_ptr<wembric::SoundManagerSlot> CeilingLoopSlot;

    // [SECTION] The session's state
    // The room; made by start.
    std::unique_ptr<GameObjectGrid> Grid;
    // The selected skill slot (one of the game data's ten), or null.
    SkillSlot* SelectedSkillSlot = nullptr;
    // Skill number (1..6) to the level the session uses it at.
    std::map<int32_t, int32_t> SkillLevels;
    int32_t PlayerX = 0;
    // 0 on the floor, 1..4 in a jump, up to the ball's row in a leap.
    int32_t PlayerY = 0;
    // 0 facing left, 2 facing right.
    int32_t Facing = 0;
    // Rising jump steps left.
    int32_t JumpStepsLeft = 0;
    // The bat force, 0..250.
    float Force = 0;
    // 75 per second of frames.
    float ForcePerFrame = 0;
    // The session's force-recovery level.
    int32_t PowerRecoveringLevel = 0;
    // 0 none, 1 flying to the ball, 2 reached it.
    int32_t LeapState = 0;
    int32_t BallsInHand = 0;
    // Seconds left.
    int32_t TimeLeft = 0;
    // Milliseconds ActionTimer must reach before the next locked action.
    int32_t ActionLock = 0;
    // 0 on the floor, 1 rising, 2 falling.
    int32_t JumpState = 0;
    // Running, TimeRanOut or Lost; the pause menu's abandon item sets Lost.
    int32_t Ended = Running;
    // The bought features, taken at the start.
    bool JumpUnlocked = false;
    bool CatchUnlocked = false;
    // The force reached 250; no charging until the next swing.
    bool ForceFull = false;
    // A swing waits for its resolution.
    bool SwingPending = false;
    // The last swing key was the vertical swing.
    bool VerticalSwing = false;
    // A catch waits for its resolution.
    bool CatchPending = false;
    // The two listening views: from the first ball, and from the player.
    bool BallView = false;
    bool CharacterView = false;

    // [SECTION] Life of the session
    // Starts the session: fresh player, bound keys, skill levels, listeners at (10, 0), the kept
    // character view, running timers and a new room.
    void start();
    // One frame of the running session; nothing once it has ended.
    void Update(float ms) override;
    // The window lost the focus: opens the pause menu when the options ask and the session runs.
    void pauseOnFocusLoss();
    // Pauses the session with "Menu/Pause.ogg" and pushes the pause menu.
    void openPauseMenu();
    // Stops the session without a sound of its own: recorder, timers, ball view, sounds, points,
    // room.
    void pauseSession();
    // Runs everything pauseSession stopped again.
    void performGameUnpause();
    // The pause menu's continue item: "Menu/Unpause.ogg", then the unpause.
    void continueGame();

    // [SECTION] Key actions of the session block
    void playerMoveLeft();
    void playerMoveRight();
    void setFacingLeft();
    void setFacingRight();
    void playerJump();
    void catchBall();
    void throwBallHorizontal();
    void throwBallVertical();
    void batSwingHorizontal();
    void batSwingVertical();
    void skillSlotCancel();
    void skillSlot1();
    void skillSlot2();
    void skillSlot3();
    void skillSlot4();
    void skillSlot5();
    void skillSlot6();
    void skillSlot7();
    void skillSlot8();
    void skillSlot9();
    void skillSlot10();
    void switchCharacterView();
    void playPositionCheckSound();
    void checkRemainingTime();
    void checkPoints();
    // Held: turns the ball view on, then follows the first ball.
    void enableBallViewMode();
    // Released.
    void disableBallViewMode();
    void pauseGame();
    void openMap();
    // The object map's close callback: "Game/MapClose.ogg", then the unpause.
    void closeMap();

    // [SECTION] Key actions of the practice block
    void practiceInstantSkillRecharge();
    void openSkillLevelsSetForm();

    // [SECTION] Operations the key actions share
    // Turns the character view on; the listeners follow the player.
    void enableCharacterView(bool silent);
    void disableCharacterView();
    void turnOnBallView();
    void turnOffBallView();
    // The swing whoosh for the current force, at the player.
    void playSwingWhoosh();
    // Selects slot 0..9 with its key; the same skill again cancels the selection.
    void selectSkillSlot(int32_t index);
    // Whether the action lock holds.
    bool actionLocked() const;

private:
    void reset();
    void bindSessionKeys();
    void bindPracticeKeys();
    void bind(wembric::KeyAction& action, void (GameProcessClass::*handler)(), bool onRelease = false);
    void rebindKeysIfReplaced();
    void unbindKeys();
    void loadSkillLevels();
    void rampVolume();
    float getForcePerFrame() const;
    void chargeForce();
    void resolveSwing();
    void updatePracticeCue();
    void tickSecond();
    void checkGameOver();
    void stepJumpUp();
    void stepLanding();
    void resolveCatch();
    void updateBallLeap();
    void updateKeyBlocks();
    void throwBall(bool vertical);
    std::pair<int32_t, int32_t> getThrowSpeeds(bool vertical) const;
    void batSwing(bool vertical);
    void useShadowStrike();
    void useObjectSpawner();
    void useBallLeap();
    void countSkillUse();
    void stepPlayer(int32_t direction);
    void setFacing(int32_t facing);
    void moveListenersToPlayerView();

    // The key map the handlers are attached to; kept so that they can be removed from it.
    std::shared_ptr<wembric::KeyMap> boundKeys_;
    std::vector<std::pair<wembric::Event<>*, wembric::Event<>::Token>> keyHandlers_;
    bool practiceKeysBound_ = false;
};

}  // namespace vantorel
