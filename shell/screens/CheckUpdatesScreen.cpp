/*
 * Starts the update check when the screen is built, using either the updater's task or a task that
 * fails at once. Update polls the task every frame. A fault pushes an error notice; a completed
 * check pushes the update question or a "no updates" notice. Every answer ends in closeScreen,
 * which restores the music volume from the options and pops the stack. Accepting the update first
 * runs UpdateProcessScreen with closeScreen as its callback.
 */
#include "shell/screens/CheckUpdatesScreen.h"

#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/screens/ShellDialogs.h"
#include "shell/screens/UpdateProcessScreen.h"

namespace vantorel {

CheckUpdatesScreen::CheckUpdatesScreen() : Updater(ShellDialogs::NewUpdater()) {
    if (Updater) {
        CheckTask = Updater->CheckForUpdates();
    } else {
        // Without an updater the task always throws, so this case reaches the same error notice as
        // a failed check.
        CheckTask = tarnovia::Task<tarnovia::UpdateCheckResult>::Run([]() -> tarnovia::UpdateCheckResult {
            throw tarnovia::InvalidOperationException("This system has no update package");
        });
    }
}

void CheckUpdatesScreen::OnActivated(bool pushed) {
    // A reactivation, such as after a dialog pops, neither silences the music again nor speaks
    // again.
    if (!pushed) return;
    Globals::Music()->SetVolume(0);
    wembric::Speech::Speak(wembric::LanguagePack::GetString("CheckUpdatesScreenChecking"));
}

void CheckUpdatesScreen::Update(float) { checkUpdateTask(); }

void CheckUpdatesScreen::checkUpdateTask() {
    // A faulted task goes to the error notice and never reaches checkResult, where Result() is
    // read.
    if (CheckTask.IsFaulted()) {
        ShellDialogs::PushNotice("UpdateCheckingError", [this] { closeScreen(); });
    } else if (CheckTask.IsCompleted()) {
        checkResult();
    }
}

void CheckUpdatesScreen::checkResult() {
    tarnovia::UpdateCheckResult result = CheckTask.Result();
    if (result.UpdateAvailable) {
        // With no version in the result, an empty string is passed to the question.
        std::string version = result.UpdateVersion ? result.UpdateVersion->ToString() : "";
        ShellDialogs::PushUpdateQuestion(
            version, [this] { startUpdate(); }, [this] { closeScreen(); });
    } else {
        ShellDialogs::PushNotice("CheckUpdatesScreenNoUpdates", [this] { closeScreen(); });
    }
}

void CheckUpdatesScreen::closeScreen() {
    Globals::Music()->SetVolume(DataStorage::Options->MusicVolume);
    // The stack may hold the last reference to this screen: nothing of it is used after the pop.
    ShellDialogs::Screens().Pop();
}

void CheckUpdatesScreen::startUpdate() {
    // The process screen receives the same updater and closeScreen as its end callback.
    ShellDialogs::Screens().Push(std::make_shared<UpdateProcessScreen>(
        Updater, [this] { closeScreen(); }, UpdateProcessScreen::StartTextTimer));
}

}  // namespace vantorel
