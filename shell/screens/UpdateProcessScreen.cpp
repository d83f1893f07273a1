/*
 * Runs the update download and install. Update runs on the main thread and drives the states:
 * Starting (the update is started once), Downloading (timers, spoken percentages, Escape),
 * Finished (restart), Failed (wait for Return) and Cancelled (wait, then remove "tmp"). The
 * updater's thread reports each chunk into a Progress record. The callback holds that record
 * through a shared pointer, not through the screen. Each access on either side takes the record's
 * lock.
 */
#include "shell/screens/UpdateProcessScreen.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "shared/updater/Updater.h"
#include "shell/MainClass.h"
#include "shell/screens/ShellDialogs.h"

namespace vantorel {

using wembric::Keyboard;
using wembric::LanguagePack;
using wembric::WbKeys;
using Phase = UpdateProcessScreen::ProcessState;

namespace {

bool TakePress(WbKeys key) {
    if (!Keyboard::IsKeyPressed(key)) return false;
    Keyboard::CurrentState[static_cast<std::size_t>(key)] = false;
    return true;
}

// Arrow presses are only checked, not taken, so other code in the same frame still sees them.
bool ArrowPressed() {
    return Keyboard::IsKeyPressed(WbKeys::LEFT) || Keyboard::IsKeyPressed(WbKeys::RIGHT) ||
           Keyboard::IsKeyPressed(WbKeys::UP) || Keyboard::IsKeyPressed(WbKeys::DOWN);
}

// The downloaded share in whole percent, truncated. A service that announced no bytes, or fewer
// than it sent, must not produce a share outside 0..100.
int PercentOf(int64_t downloaded, int64_t total) {
    // A total of zero or less gives 0%. Examples: 1999 of 2000 gives 99.95, truncated to 99; 1200
    // of 1000 is clamped to 100.
    if (total <= 0) return 0;
    double share = std::trunc(static_cast<double>(downloaded) / static_cast<double>(total) * 100.0);
    return static_cast<int>(std::clamp(share, 0.0, 100.0));
}

}  // namespace

// What the screen and the updating thread share, under one lock.
struct UpdateProcessScreen::Progress {
    // The lock is mutable so that the screen's const accessors can take it.
    mutable std::mutex Lock;
    ProcessState State = ProcessState::Starting;
    int Percent = 0;
    std::string Text;
    float TextTimer = 0;
    bool Cancelled = false;

    void OnChunk(tarnovia::DownloadState& download) {
        std::string finished;
        {
            std::lock_guard lock(Lock);
            // Only Starting is moved forward, so a chunk arriving after a cancellation or failure
            // keeps that state.
            if (State == ProcessState::Starting) State = ProcessState::Downloading;
            int64_t downloaded = download.DownloadedBytes();
            int64_t total = download.TotalBytes();
            // After Escape, every later chunk asks the updater to abort and changes neither the
            // percentage nor the text.
            if (Cancelled) {
                download.AbortDownload = true;
                return;
            }
            Percent = PercentOf(downloaded, total);
            // TextTimer is advanced by StepDownloading on the main thread, so the text is rebuilt
            // at most every 250 ms. Its start value of 300 makes the first chunk build the text.
            if (TextTimer >= TextPeriodMs) {
                TextTimer = 0;
                Text =
                    LanguagePack::GetString("UpdateProcessScreenDownloading", std::to_string(Percent),
                                            GameUtils::GetFileSizeText(downloaded), GameUtils::GetFileSizeText(total));
            }
            // For example, with 1000 bytes announced, only the chunk that brings the count to
            // exactly 1000 finishes the update here.
            if (downloaded == total) {
                Text = finished = LanguagePack::GetString("UpdateProcessScreenFinished");
                State = ProcessState::Finished;
            }
        }
        // The speech happens after the lock is released, so the main thread is not held waiting on
        // it.
        if (!finished.empty()) wembric::Speech::Speak(finished);
    }
};

UpdateProcessScreen::UpdateProcessScreen(std::shared_ptr<tarnovia::Updater> updater,
                                         std::function<void()> closeCallback, float textTimer)
    : Updater(std::move(updater)), CloseCallback(std::move(closeCallback)), progress_(std::make_shared<Progress>()) {
    progress_->TextTimer = textTimer;
}

// Each accessor locks on its own, so two calls in a row may see different values while the
// download runs.
UpdateProcessScreen::ProcessState UpdateProcessScreen::State() const {
    std::lock_guard lock(progress_->Lock);
    return progress_->State;
}

int UpdateProcessScreen::Percent() const {
    std::lock_guard lock(progress_->Lock);
    return progress_->Percent;
}

std::string UpdateProcessScreen::Text() const {
    std::lock_guard lock(progress_->Lock);
    return progress_->Text;
}

float UpdateProcessScreen::TextTimer() const {
    std::lock_guard lock(progress_->Lock);
    return progress_->TextTimer;
}

bool UpdateProcessScreen::Cancelled() const {
    std::lock_guard lock(progress_->Lock);
    return progress_->Cancelled;
}

void UpdateProcessScreen::OnActivated(bool pushed) {
    // Nothing is pushed above this screen; should something be, its progress text stays.
    if (!pushed) return;
    wembric::Speech::Speak(GameUtils::GetTitleText("UpdateProcessScreenTitle"));
    std::lock_guard lock(progress_->Lock);
    progress_->Text = LanguagePack::GetString("UpdateProcessScreenStarting");
}

void UpdateProcessScreen::Update(float ms) {
    // After a cancellation, a fault is expected and is not reported, and the arrows no longer
    // repeat the text.
    if (State() != Phase::Cancelled) {
        // The Failed check reports a fault only once, instead of every frame.
        if (UpdateTask.IsFaulted() && State() != Phase::Failed) Fail(UpdateTask.Failure());
        if (ArrowPressed()) wembric::Speech::Speak(Text());
    }
    // An update that downloads nothing, or fewer bytes than announced, never reports its last
    // chunk: its success alone finishes it. So does one that ended before a cancellation reached it.
    // The restart waits for the next frame, after the news was spoken.
    Phase state = State();
    bool pending = state == Phase::Starting || state == Phase::Downloading || state == Phase::Cancelled;
    if (pending && UpdateTask.IsCompletedSuccessfully()) {
        Finish();
        return;
    }
    switch (state) {
        case Phase::Starting:
            // StartUpdate runs only while no task exists; a started task with no chunk yet just
            // waits here.
            if (!UpdateTask.IsValid()) StartUpdate();
            break;
        case Phase::Downloading:
            StepDownloading(ms);
            break;
        case Phase::Finished:
            // A restart that fails was told and logged: the screen then waits for Return, as after
            // a failed update, instead of trying again every frame.
            if (UpdateTask.IsCompletedSuccessfully() && !MainClass::RestartGame()) {
                std::lock_guard lock(progress_->Lock);
                progress_->Text = LanguagePack::GetString("RestartFailed");
                progress_->State = Phase::Failed;
            }
            break;
        case Phase::Failed:
            // Return is taken so that the screen below does not also act on it.
            if (TakePress(WbKeys::RETURN)) {
                ShellDialogs::PlayEnterSound();
                Close();
            }
            break;
        case Phase::Cancelled:
            // CancelTimer adds up frame time. The screen closes when the aborted task faults, or
            // after 1000 ms if the updater has not stopped by then.
            CancelTimer += ms;
            if (UpdateTask.IsFaulted() || CancelTimer > CancelWaitMs) {
                // Never throws; a download still writing into "tmp" fails once its file is gone,
                // and whatever it leaves is removed at the next start.
                tarnovia::Updater::DeleteTempDirectory();
                Close();
            }
            break;
    }
}

void UpdateProcessScreen::downloadCallback(tarnovia::DownloadState& state) { progress_->OnChunk(state); }

void UpdateProcessScreen::cancel() {
    wembric::Speech::Speak(LanguagePack::GetString("UpdateProcessScreenCanceled"));
    std::lock_guard lock(progress_->Lock);
    // The state stops the downloading step at once, and the flag tells the updating thread to
    // abort at its next chunk.
    progress_->State = Phase::Cancelled;
    progress_->Cancelled = true;
}

void UpdateProcessScreen::StartUpdate() {
    try {
        if (!Updater) throw std::logic_error("The update screen has no updater");
        // The lambda holds a copy of progress_, so chunks after the screen is gone still reach a
        // living record.
        UpdateTask =
            Updater->ApplyUpdate([progress = progress_](tarnovia::DownloadState& state) { progress->OnChunk(state); });
    } catch (...) {
        Fail(std::current_exception());
    }
}

void UpdateProcessScreen::Fail(std::exception_ptr failure) {
    std::string text = LanguagePack::GetString("UpdateProcessScreenFinishedWithError");
    {
        std::lock_guard lock(progress_->Lock);
        progress_->Text = text;
    }
    // The failure is logged before the state becomes Failed, so the text is already set while the
    // log is written.
    MainClass::ExceptionIntoFile(failure);
    wembric::Speech::Speak(text);
    std::lock_guard lock(progress_->Lock);
    progress_->State = Phase::Failed;
}

void UpdateProcessScreen::Finish() {
    std::string text = LanguagePack::GetString("UpdateProcessScreenFinished");
    {
        std::lock_guard lock(progress_->Lock);
        progress_->Text = text;
        progress_->State = Phase::Finished;
    }
    wembric::Speech::Speak(text);
}

void UpdateProcessScreen::StepDownloading(float ms) {
    {
        std::lock_guard lock(progress_->Lock);
        // The timer is advanced under the lock because OnChunk reads and resets it on the other
        // thread.
        progress_->TextTimer += ms;
    }
    SpeechTimer += ms;
    int percent = Percent();
    // A percentage is spoken at most every 3000 ms, and only when it has changed. If the share is
    // stuck at 40%, the timer keeps running, so the next change is spoken at once.
    if (SpeechTimer > SpeechPeriodMs && percent != LastSpokenPercent) {
        SpeechTimer = 0;
        wembric::Speech::Speak(std::to_string(percent) + "%", false);
        LastSpokenPercent = percent;
    }
    // Escape is checked only while downloading; in Starting it is not read.
    if (TakePress(WbKeys::ESCAPE)) cancel();
}

void UpdateProcessScreen::Close() {
    // The callback is copied first, because the pop may destroy this screen and its members.
    std::function<void()> callback = CloseCallback;
    if (Stack != nullptr) Stack->Pop();
    if (callback) callback();
}

}  // namespace vantorel
