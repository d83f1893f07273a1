// The update check opened from the options: the music is silenced while the check runs, then a
// notice tells a failure or that the game is up to date, or a question offers the update. Every
// way out restores the music volume and returns to the options.
#pragma once

#include <memory>

#include "framework/screens/Screen.h"
#include "shared/updater/Task.h"
#include "shared/updater/Updater.h"

namespace vantorel {

class CheckUpdatesScreen : public wembric::Screen {
public:
    // Creates the updater and starts the check. A manifest that cannot be read fails here.
    CheckUpdatesScreen();

    // Null on a system without an update package, whose check counts as failed.
    std::shared_ptr<tarnovia::Updater> Updater;
    tarnovia::Task<tarnovia::UpdateCheckResult> CheckTask;

    // When pushed: silences the music (it keeps playing) and tells that the check runs.
    void OnActivated(bool pushed) override;
    // Waits for the check, then tells its outcome.
    void Update(float ms) override;

private:
    void checkUpdateTask();
    void checkResult();
    void closeScreen();
    void startUpdate();
};

}  // namespace vantorel
