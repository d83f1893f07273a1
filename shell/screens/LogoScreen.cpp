/*
 * Plays the logo once at start-up and, when the options ask for it, runs an update check beside
 * it. Update lowers the volume each frame after Return, stops the channel once the volume reaches
 * zero, and polls the check only after the logo has gone silent. The check ends in one of three
 * ways: it closes the screen directly, it pushes a notice, or it asks the update question. Every
 * path ends in closeLogoScreen, which shows the merge-deletion notice once and then gives way to
 * the main menu.
 */
#include "shell/screens/LogoScreen.h"

#include "entities/dialogs/MessageBox.h"
#include "framework/core/Game.h"
#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/Game1.h"
#include "shell/screens/ShellDialogs.h"
#include "shell/screens/UpdateProcessScreen.h"

namespace vantorel {

using wembric::Keyboard;
using wembric::LanguagePack;
using wembric::WbKeys;

namespace {

// The frame's press of a key, taken so that no later code of the frame sees it.
bool TakePress(WbKeys key) {
    // Clearing the key's entry in CurrentState means any later IsKeyPressed call in the same frame
    // reports false.
    if (!Keyboard::IsKeyPressed(key)) return false;
    Keyboard::CurrentState[static_cast<std::size_t>(key)] = false;
    return true;
}

}  // namespace

LogoScreen::LogoScreen() {
    // With the option off, or with NewUpdater returning null, CheckTask stays invalid and
    // checkUpdateTask closes the screen as soon as the logo is silent.
    if (DataStorage::Options->CheckForUpdatesOnStartup) {
        Updater = ShellDialogs::NewUpdater();
        if (Updater) CheckTask = Updater->CheckForUpdates();
    }
    LogoSound = std::make_unique<wembric::Sound>();
    LogoSound->Load(LogoFile);
    LogoSound->SetVolume(DataStorage::Options->GameVolume);
    LogoSound->Play(false, false);
}

LogoScreen::~LogoScreen() = default;

bool LogoScreen::LogoPlaying() const {
    bool playing = false;
    // A null channel counts as not playing; IsPlaying writes its answer into `playing`.
    if (!LogoSound->Channel.IsNull()) LogoSound->System().IsPlaying(LogoSound->Channel, playing);
    return playing;
}

void LogoScreen::Update(float) {
    // FadeStep is taken off once per frame, so at 120 frames a second the volume drops by 2 each
    // frame.
    if (Fading) LogoSound->SetVolume(LogoSound->Volume - FadeStep);
    // Stopping the channel once the volume reaches zero makes LogoPlaying false, which lets the
    // update check go ahead before the sound would have ended.
    if (LogoSound->Volume <= 0 && LogoPlaying()) LogoSound->System().Stop(LogoSound->Channel);
    // Runs each frame while the logo is silent; while the check is still running, none of its
    // branches match and the next frame asks again.
    if (!LogoPlaying()) checkUpdateTask();
    // The check may have closed the screen; a press is then left to the next screen.
    if (Stack == nullptr || Fading || !TakePress(WbKeys::RETURN)) return;
    // Turns the per-second fade into a per-frame step: at 60 frames a second, 240 / 60 = 4 volume
    // units a frame.
    FadeStep = FadeUnitsPerSecond / static_cast<float>(Globals::Game->FramesPerSecond);
    Fading = true;
}

void LogoScreen::checkUpdateTask() {
    // An invalid task means no check was started, so there is nothing to wait for.
    if (!CheckTask.IsValid()) {
        closeLogoScreen();
    } else if (CheckTask.IsFaulted()) {
        // A failed check is reported only when the options ask for it; otherwise the start goes on
        // silently.
        if (DataStorage::Options->ShowUpdateCheckErrorOnStartup) {
            ShellDialogs::PushNotice("UpdateCheckingError", [this] { closeLogoScreen(); });
        } else {
            closeLogoScreen();
        }
    } else if (CheckTask.IsCompleted()) {
        checkResult();
    }
}

void LogoScreen::checkResult() {
    tarnovia::UpdateCheckResult result = CheckTask.Result();
    if (!result.UpdateAvailable) {
        closeLogoScreen();
        return;
    }
    // An update reported without a version gives an empty version in the question text.
    std::string version = result.UpdateVersion ? result.UpdateVersion->ToString() : "";
    ShellDialogs::PushUpdateQuestion(
        version, [this] { startUpdate(); }, [this] { closeLogoScreen(); });
}

void LogoScreen::closeLogoScreen() {
    wembric::ScreenStack& screens = ShellDialogs::Screens();
    // The flag is cleared before the box is pushed, so when its OK button calls closeLogoScreen
    // again, that call goes past this branch to the pop.
    if (DataStorage::KeyConfigMergeDeleted) {
        DataStorage::KeyConfigMergeDeleted = false;
        screens.Push(std::make_shared<wembric::MessageBox>(
            Globals::FormTheme, LanguagePack::GetString("KeyConfigurationMergeDeletionDialogText"),
            wembric::MessageBox::Button{LanguagePack::GetString("KeyConfigurationMergeDeletionDialogOk"),
                                        [this] { closeLogoScreen(); }}));
        return;
    }
    // The stack may hold the last reference to this screen: nothing of it is used after the pop.
    screens.Pop();
    // Only the Game1 singleton is used here, not this screen.
    Game1::Instance().OpenMainMenu();
}

void LogoScreen::startUpdate() {
    ShellDialogs::PlayEnterSound();
    // The update screen reuses the updater whose check found the update. It gets closeLogoScreen
    // as its close callback and StartTextTimer, so its first chunk builds the progress text at
    // once.
    ShellDialogs::Screens().Push(std::make_shared<UpdateProcessScreen>(
        Updater, [this] { closeLogoScreen(); }, UpdateProcessScreen::StartTextTimer));
}

}  // namespace vantorel
