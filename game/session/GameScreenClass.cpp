/*
 * Runs one game session as a phase machine. startGame moves the screen from Idle to Countdown, and
 * each Update runs the top state's frame and then the three step methods; each step acts only in
 * its own phase and swaps the state on States once that state reports it is done. After the end
 * state finishes, a session that ran out of time may show the result menu, the reward dialog or
 * both, and their close callbacks lead to finish. Any other ending goes straight to finish, which
 * resets the shared sounds, keys, mode and focus subscription and pops the screen when it is on
 * top.
 */
#include "game/session/GameScreenClass.h"

#include "entities/dialogs/PopupDialog.h"
#include "framework/core/Game.h"
#include "framework/input/GameWindow.h"
#include "framework/keys/KeyMap.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/session/SessionRecording.h"
#include "game/session/SessionScreens.h"
#include "game/session/SessionSupport.h"
#include "game/stats/StatItemRules.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using S = SessionSupport;

namespace {

constexpr int32_t RewardDialogDelay = 250;

// Pauses the music's channel and marks it paused.
void SetMusicPaused(wembric::Sound& music, bool paused) {
    // Both the flag and the channel are set; fadeMusic reads the flag, so pausing happens once and
    // is not repeated every frame.
    music.Paused = paused;
    music.System().SetPaused(music.Channel, paused);
}

}  // namespace

GameScreenClass::GameScreenClass()
    : Start(std::make_shared<GameStartClass>()),
      Process(std::make_shared<GameProcessClass>()),
      End(std::make_shared<GameEndClass>()) {
    // Per-frame steps are taken from the frame rate and shared by all screens. At 120 frames a
    // second MusicFadeStep is 0.35, so music at volume 70 fades in 200 frames, about 1.7 seconds.
    VolumeStep = 78.0f / S::FramesPerSecond();
    MusicFadeStep = 42.0f / S::FramesPerSecond();
    Start->Restart();
    // The menu is made once per screen, and its close callback holds this screen's pointer.
    if (SessionScreens::ResultMenu) ResultMenu = SessionScreens::ResultMenu([this] { closeResultScreen(); });
}

GameScreenClass::~GameScreenClass() { stopListeningToFocus(); }

void GameScreenClass::startGame() {
    // A second call while a session runs does nothing, so the focus event is never subscribed
    // twice.
    if (Phase != Idle) return;
    S::GameData().ResetSkillSlotCharges();
    // Restarted again so the countdown's timer counts from the start of the session, not from when
    // the screen was made.
    Start->Restart();
    wembric::GameWindow& window = *S::TheGame().Window;
    // The window is kept so that stopListeningToFocus unsubscribes from the same window it
    // subscribed to.
    focusWindow_ = &window;
    focusToken_ = window.FocusLost.Subscribe([this](wembric::GameWindow* sender) { OnWindowLostFocus(sender); });
    States.Push(Start);
    Phase = Countdown;
}

void GameScreenClass::Update(float ms) {
    // The states update first, so a state that completes in this frame is seen by the step methods
    // in the same frame.
    States.Update(ms);
    stepStartPhase();
    stepProcessPhase();
    stepEndPhase();
}

void GameScreenClass::fadeMusic() {
    wembric::Sound& music = S::Music();
    if (music.Volume > 0) music.SetVolume(music.Volume - MusicFadeStep);
    // Once the volume is at or below zero the music is paused; the Paused check keeps this to a
    // single pause.
    if (music.Volume <= 0 && !music.Paused) SetMusicPaused(music, true);
}

void GameScreenClass::stepStartPhase() {
    if (Phase != Countdown) return;
    fadeMusic();
    // The music goes on fading on every countdown frame until the countdown is done.
    if (!Start->Done) return;
    SessionRecording::StartIfWanted();
    S::Play(S::InterfaceSounds(), "Game/StartGameTeleport.ogg");
    // When play begins, the world and object sounds start muted; the interface sounds stay as they
    // were.
    S::SetGameSoundsVolume(0);
    // Start is popped before Process is pushed, so only the running game is on the stack.
    States.Pop();
    Process->start();
    States.Push(Process);
    Phase = Playing;
}

void GameScreenClass::stepProcessPhase() {
    if (Phase != Playing || Process->Ended == GameProcessClass::Running) return;
    // The character view is read before Process leaves the stack.
    keepCharacterView();
    States.Pop();
    End->start(Process->Ended);
    States.Push(End);
    Phase = Ending;
}

// The character view is kept for the next session when the options ask, and forgotten otherwise.
void GameScreenClass::keepCharacterView() {
    if (!DataStorage::Options) return;
    OptionsStorage& options = *DataStorage::Options;
    // With SaveCharacterView off, the stored value becomes false whatever the process had.
    bool kept = options.SaveCharacterView ? Process->CharacterView : false;
    // The options are written only when the value changes.
    if (options.CharacterViewEnabled == kept) return;
    options.CharacterViewEnabled = kept;
    DataStorage::SaveOptions();
}

void GameScreenClass::stepEndPhase() {
    if (Phase != Ending || End->Phase != GameEndClass::Finished) return;
    const OptionsStorage& options = S::Options();
    // Only a timed-out session gets the menu or the notice. For example, TimeRanOut with
    // ShowResultMenu off and ShowRewardAvailableDialog on goes to checkStatRewards; a session
    // ended any other way finishes here.
    if (Process->Ended == GameProcessClass::TimeRanOut && (options.ShowResultMenu || options.ShowRewardAvailableDialog)) {
        if (options.ShowResultMenu) {
            if (!ResultMenu) throw std::logic_error("The session's result menu is not set up");
            S::Screens().Push(ResultMenu);
            // No step method acts in this phase, so Update only runs the states until
            // closeResultScreen is called.
            Phase = ResultMenuShown;
        } else {
            checkStatRewards();
        }
        return;
    }
    finish();
}

void GameScreenClass::closeResultScreen() {
    // Pops the result menu, which is the top of the game's stack at this point.
    S::Screens().Pop();
    if (S::Options().ShowRewardAvailableDialog) {
        checkStatRewards();
    } else {
        finish();
    }
}

void GameScreenClass::checkStatRewards() {
    bool available = false;
    // Stops at the first claimable reward; with no stats at all, the session finishes.
    for (const StatItem* item : S::GameData().Stats.ToArray()) {
        if (StatItemRules::RewardIsAvailable(*item)) {
            available = true;
            break;
        }
    }
    if (!available) {
        finish();
        return;
    }
    S::Play(S::MenuSounds(), "Menu/RewardAvailable.ogg");
    auto dialog = std::make_shared<wembric::PopupDialog>(wembric::LanguagePack::GetString("GameRewardAvailableDialog"),
                                                         std::make_shared<wembric::DeltaBasedTimer>(), RewardDialogDelay);
    // However the dialog closes, closing it finishes the session.
    dialog->Closed.Subscribe([this](wembric::PopupDialog*, const wembric::PopupDialog::ClosedEventArgs&) { finish(); });
    S::Screens().Push(dialog);
    Phase = RewardDialogShown;
}

void GameScreenClass::finish() {
    // The sound plays on the menu manager, which is not cleared below, so it outlasts the
    // session's sounds.
    S::Play(S::MenuSounds(), "Game/RewardFinish.ogg");
    S::InterfaceSounds().DestroyAllSlots();
    S::WorldSounds().DestroyAllSlots();
    S::ObjectSounds().DestroyAllSlots();
    wembric::Sound& music = S::Music();
    // Undoes fadeMusic: the options' volume is restored and the music is unpaused.
    music.SetVolume(S::Options().MusicVolume);
    SetMusicPaused(music, false);
    S::PointCounter().Reset();
    stopListeningToFocus();
    S::ApplyPanMode(false);
    if (DataStorage::KeyMaps) {
        // Both blocks are reset whatever mode ran; a block that is not found is skipped.
        for (const char* block : {DataStorage::SessionKeysBlock, DataStorage::PracticeKeysBlock}) {
            if (wembric::KeyBlock* keys = DataStorage::KeyMaps->FindBlock(block)) keys->Reset();
        }
    }
    // With no mode set, every SessionSupport mode flag reads false.
    GameMode::Current = nullptr;
    Phase = Idle;
    // The screen pops itself only when it is the top screen; otherwise it stays on the stack.
    if (Stack && Stack->Top().get() == this) Stack->Pop();
}

void GameScreenClass::OnWindowLostFocus(wembric::GameWindow*) {
    // Focus loss is ignored outside Playing, for example during the countdown or the end.
    if (Phase == Playing) Process->pauseOnFocusLoss();
}

void GameScreenClass::stopListeningToFocus() {
    if (!focusWindow_) return;
    focusWindow_->FocusLost.Unsubscribe(focusToken_);
    // Clearing the pointer makes later calls return early, so finish followed by the destructor
    // unsubscribes only once.
    focusWindow_ = nullptr;
}

}  // namespace vantorel
