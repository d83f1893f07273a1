// GameScreenClass: the screen a game session is played in. The game-mode form chooses the mode
// (GameMode::Current), makes the screen, calls startGame and pushes it. The screen then runs three
// states: the countdown (GameStartClass, while the music fades out), the running game
// (GameProcessClass) and the end (GameEndClass). After a session that ran out of time it shows the
// result menu and the notice of a claimable statistics reward as the options ask; then it
// finishes: the session's sounds stop, the music comes back, the point counter is reset, the
// session's key handlers are removed, the mode is cleared and the screen leaves the stack.
//
//     GameMode::Current = &GameMode::Normal;
//     auto screen = std::make_shared<GameScreenClass>();
//     screen->startGame();
//     game.Screens.Push(screen);
//
// The pause menu, the result menu, the object map and the practice skill-level form come from
// SessionScreens. A new screen is made for every session; it is not reused once finished.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/Event.h"
#include "framework/screens/Screen.h"
#include "framework/screens/StateMachine.h"
#include "game/session/GameEndClass.h"
#include "game/session/GameProcessClass.h"
#include "game/session/GameStartClass.h"

namespace wembric {
class GameWindow;
}

namespace vantorel {

class GameScreenClass : public wembric::Screen {
public:
    // Phases.
    static constexpr int32_t Countdown = 0;
    static constexpr int32_t Playing = 1;
    static constexpr int32_t Ending = 2;
    static constexpr int32_t ResultMenuShown = 3;
    static constexpr int32_t RewardDialogShown = 4;
    static constexpr int32_t Idle = 5;

    // Volume change per frame of the world's ramp and fade: 78 a second of frames. Set from the
    // game's frame rate whenever a screen is made.
    static inline float VolumeStep = 78.0f / 120;
    // Volume change per frame of the music's fade: 42 a second of frames.
    static inline float MusicFadeStep = 42.0f / 120;

    // A screen in Idle with a new countdown, process and end, and its result menu when the shell
    // set up how to make one. Needs the loaded game data.
    GameScreenClass();
    // Leaves the window's focus event, should the session end without finish.
    ~GameScreenClass() override;
    GameScreenClass(const GameScreenClass&) = delete;
    GameScreenClass& operator=(const GameScreenClass&) = delete;

    std::shared_ptr<GameStartClass> Start;
    std::shared_ptr<GameProcessClass> Process;
    std::shared_ptr<GameEndClass> End;
    // The result menu, whose items close it through closeResultScreen; null when the shell has not
    // set SessionScreens::ResultMenu.
    std::shared_ptr<wembric::Screen> ResultMenu;
    wembric::States::StateMachine States;
    // One of the phases above.
    int32_t Phase = Idle;

    // Starts the countdown; only in Idle. All ten skill slots become ready and the screen listens
    // to the window's focus loss.
    void startGame();
    // The top state's frame, then the step of the screen's phase.
    void Update(float ms) override;
    // The window lost the focus: the running game pauses when the options ask.
    void OnWindowLostFocus(wembric::GameWindow* sender);
    // The result menu's close callback: pops it, then the reward notice or the finish.
    void closeResultScreen();
    // Shows the reward notice when a statistics reward can be claimed; finishes otherwise.
    void checkStatRewards();
    // Ends the session's screen (see above).
    void finish();

private:
    void stepStartPhase();
    void stepProcessPhase();
    void stepEndPhase();
    void fadeMusic();
    void keepCharacterView();
    void stopListeningToFocus();

    wembric::GameWindow* focusWindow_ = nullptr;
    wembric::Event<wembric::GameWindow*>::Token focusToken_ = 0;
};

}  // namespace vantorel
