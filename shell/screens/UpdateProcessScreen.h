// The screen that downloads and installs an update. It starts the updater's update, tells the
// downloaded share every few seconds while the download runs (the arrow keys repeat the latest
// progress text), restarts the program once the update is in place, reports a failure (written to
// the error log) until Return closes it, and on Escape cancels the download and closes itself
// about a second later with "tmp" removed.
//
// The updater calls back on its own thread after every chunk while Update runs on the main
// thread: the state, the percentage, the text and the text timer they share are kept under one
// lock in a record the callback holds, so the screen may go while an update still runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/screens/Screen.h"
#include "shared/updater/Task.h"

namespace tarnovia {
class DownloadState;
class Updater;
}  // namespace tarnovia

namespace vantorel {

class UpdateProcessScreen : public wembric::Screen {
public:
    enum class ProcessState : int { Starting = 0, Downloading = 1, Finished = 2, Failed = 3, Cancelled = 4 };

    // The text timer a creator starts with, so the first chunk builds the progress text at once.
    static constexpr float StartTextTimer = 300;
    // The least time between two rebuilds of the progress text.
    static constexpr float TextPeriodMs = 250;
    // The least time between two spoken percentages.
    static constexpr float SpeechPeriodMs = 3000;
    // How long a cancelled update may take to stop before the screen closes anyway.
    static constexpr float CancelWaitMs = 1000;

    // `updater` is the one whose check found the update; `closeCallback` runs after the screen
    // popped itself (after a failure or a cancellation).
    UpdateProcessScreen(std::shared_ptr<tarnovia::Updater> updater, std::function<void()> closeCallback,
                        float textTimer);

    std::shared_ptr<tarnovia::Updater> Updater;
    std::function<void()> CloseCallback;
    // The running update; not valid before the first frame.
    tarnovia::Task<void> UpdateTask;
    // The percentage spoken last.
    int LastSpokenPercent = 0;
    // Time since the percentage was last spoken.
    float SpeechTimer = 0;
    // Time since the cancellation.
    float CancelTimer = 0;

    ProcessState State() const;
    // The downloaded share in whole percent.
    int Percent() const;
    // The text the arrow keys repeat.
    std::string Text() const;
    // Time since the progress text was last rebuilt.
    float TextTimer() const;
    // Set by Escape during the download.
    bool Cancelled() const;

    // Speaks the title and sets the text to the starting text (not spoken).
    void OnActivated(bool pushed) override;
    // Reports a failed update, repeats the text on the arrow keys, then acts by state.
    void Update(float ms) override;
    // The updater's progress after a chunk (the updating thread): counts the share, rebuilds the
    // text and, once every announced byte is written, tells that the update is finished.
    void downloadCallback(tarnovia::DownloadState& state);
    // Escape during the download: tells it, and makes the next chunk stop the update.
    void cancel();

private:
    struct Progress;

    void StartUpdate();
    void Fail(std::exception_ptr failure);
    void Finish();
    void StepDownloading(float ms);
    void Close();

    std::shared_ptr<Progress> progress_;
};

}  // namespace vantorel
