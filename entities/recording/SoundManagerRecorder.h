// SoundManagerRecorder: listens to every event of one or more sound managers and turns what they do
// into a recording file: one line per event, a mark (snapshot of every manager and its playing
// slots) every 5 seconds, and at each save the whole text Brotli-compressed into the file.
//
// Its own clock leaves out the time while the recorder is paused. With autosave the file is
// written every 30 seconds while recording and once more at the end; without it, once at Stop.
//
// Threads: everything here runs on the main thread, where the managers raise their events, except
// the saves, which run on a worker thread, at most one at a time per recorder. The event text (with
// the file names) and the mark text each have a lock held only for one append or one copy. A save
// never resets the recorder itself: when the final save has succeeded, the next Update returns the
// recorder to Idle on the main thread, so the managers' events and the frame timers are only ever
// touched there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "entities/recording/RecordingClock.h"
#include "entities/recording/RecordingFormat.h"
#include "framework/core/Timers.h"
#include "framework/sound/SoundManager.h"

namespace wembric {

enum class SoundManagerRecorderState : int32_t {
    Idle = 0,       // not recording; a new recording can start
    Recording = 1,  // events and marks are being recorded
    Stopped = 2,    // the end line is written; the final save is running or about to start
    Cancelled = 3,  // the next Update drops the recording and its file
};

class SoundManagerRecorder {
public:
    // The key characters of the file's events and arguments, shared with the reader.
    using EventKeys = RecordingEventKeys;

    static constexpr int64_t MarkPeriodMilliseconds = 5000;
    static constexpr int64_t AutosavePeriodMilliseconds = 30000;

    // Writes a save's bytes to the recording's path, whole or not at all; throws when it cannot.
    using FileWriter = std::function<void(const std::string& path, std::span<const uint8_t> bytes)>;

    // A recorder in state Idle with no manager. `clock` gives monotonic nanoseconds for the
    // recording time, `writer` writes the saves (tests give their own); empty members take the
    // steady clock and platform::AtomicFile (its hidden temporary file never ends in ".wrc").
    explicit SoundManagerRecorder(bool autosave, RecordingClock::Source clock = {}, FileWriter writer = {});
    // Waits for a save still running, and lets go of the managers' events.
    ~SoundManagerRecorder();
    SoundManagerRecorder(const SoundManagerRecorder&) = delete;
    SoundManagerRecorder& operator=(const SoundManagerRecorder&) = delete;

    // Records this manager too (null is ignored); its number in the file is its place in the list.
    void AddSoundManager(std::shared_ptr<SoundManager> manager);
    // Starts recording into `path` when Idle with at least one manager: the first mark (time 0,
    // slot lines only when asked), then the clock runs.
    void Start(const std::string& path, bool firstMarkWithSlots);
    // While recording: stops the clock and the timers; only settings changes are written meanwhile.
    void Pause();
    // While recording and paused: the clock and the timers go on.
    void Resume();
    // While recording: writes the end line `offsetMilliseconds` after the current time and stops;
    // without autosave the save starts at once, with it at the next Update.
    void Stop(int64_t offsetMilliseconds);
    // While recording: drops the recording; the next Update without a running save deletes the file.
    void Cancel();
    // The per-frame step: marks, autosaves, the final save, the end of a cancelled recording.
    void Update();

    SoundManagerRecorderState State() const { return state_.load(); }
    bool Autosave() const { return autosave_; }
    bool IsPaused() const { return isPaused_; }
    // True while a save runs on its worker thread.
    bool IsSaving() const { return saving_.load(); }
    const std::string& Path() const { return path_; }
    const std::vector<std::shared_ptr<SoundManager>>& Managers() const { return managers_; }
    // The recording time now, in whole milliseconds.
    int64_t ElapsedMilliseconds() const { return clock_.ElapsedMilliseconds(); }
    // The text a save would compress now: events, a provisional end line while recording, marks
    // and the dictionary.
    std::string BuildText() const;

private:
    std::string BuildText(SoundManagerRecorderState noted) const;
    template <class Args>
    void Listen(SoundManager& manager, SoundManager::SoundEvent<Args> SoundManager::*event,
                void (SoundManagerRecorder::*handler)(SoundManager*, const Args&));
    void Listen(SoundManager& manager, Event<SoundManager*> SoundManager::*event,
                void (SoundManagerRecorder::*handler)(SoundManager*));
    void Subscribe(SoundManager& manager);

    void WriteLine(const std::string& line, bool force);
    void WriteMark(bool withSlots);
    std::string SlotLine(int32_t managerNumber, SoundManagerSlot& slot);
    // The file index of a sound name, given the next index when the name is new.
    int32_t FileIndex(const std::string& name);
    // An end line's time, moved past the last mark when it would not lie after it.
    int64_t EndTimeAfterMarks(int64_t time) const;
    void Reset();
    void StartSave();
    void SaveRecording();
    void JoinSave();

    bool IsRecording() const { return state_.load() == SoundManagerRecorderState::Recording; }
    int32_t ManagerNumber(const SoundManager* sender) const;
    // Starts an event line at the current time.
    RecordingLine EventLine(char event, const SoundManager* sender, bool spaced = false) const;
    // A settings line: written even while paused.
    void WriteSetting(const RecordingLine& line);
    // A slot's Id and decimal Value, as the range, pan, pitch and volume events write them.
    void WriteSlotValue(char event, const SoundManager* sender, int32_t id, float value);

    // [SECTION] Handlers of the 23 manager events
    void OnMaxDistanceChanged(SoundManager* sender, const SoundManager::MaxDistanceChangedEventArgs& e);
    void OnPanStepChanged(SoundManager* sender, const SoundManager::PanStepChangedEventArgs& e);
    void OnSoundPanModeChanged(SoundManager* sender, const SoundManager::SoundPanModeChangedEventArgs& e);
    void OnVolumeStepChanged(SoundManager* sender, const SoundManager::VolumeStepChangedEventArgs& e);
    void OnBehindPitchDecreaseChanged(SoundManager* sender, const SoundManager::BehindPitchDecreaseChangedEventArgs& e);
    void OnSlotCleanFreaquencyChanged(SoundManager* sender, const SoundManager::SlotCleanFreaquencyChangedEventArgs& e);
    void OnVolumeChanged(SoundManager* sender, const SoundManager::VolumeChangedEventArgs& e);
    void OnListenerPositionUpdated(SoundManager* sender, const SoundManager::ListenerPositionUpdatedEventArgs& e);
    void OnSoundPlayed(SoundManager* sender, const SoundManager::SoundPlayedEventArgs& e);
    void OnSoundPlayed2D(SoundManager* sender, const SoundManager::SoundPlayed2DEventArgs& e);
    void OnAllSlotsDestroyed(SoundManager* sender);
    void OnAllSlotsPaused(SoundManager* sender);
    void OnAllSlotsResumed(SoundManager* sender);
    void OnSoundSlotCoordinatesUpdated(SoundManager* sender,
                                       const SoundManager::SoundSlotCoordinatesUpdatedEventArgs& e);
    void OnSoundSlotLeftRangeChanged(SoundManager* sender, const SoundManager::SoundSlotLeftRangeChangedEventArgs& e);
    void OnSoundSlotRightRangeChanged(SoundManager* sender, const SoundManager::SoundSlotRightRangeChangedEventArgs& e);
    void OnSoundSlotBackwardRangeChanged(SoundManager* sender,
                                         const SoundManager::SoundSlotBackwardRangeChangedEventArgs& e);
    void OnSoundSlotForwardRangeChanged(SoundManager* sender,
                                        const SoundManager::SoundSlotForwardRangeChangedEventArgs& e);
    void OnSoundSlotPanChanged(SoundManager* sender, const SoundManager::SoundSlotPanChangedEventArgs& e);
    void OnSoundSlotPitchChanged(SoundManager* sender, const SoundManager::SoundSlotPitchChangedEventArgs& e);
    void OnSoundSlotVolumeChanged(SoundManager* sender, const SoundManager::SoundSlotVolumeChangedEventArgs& e);
    void OnSoundSlotPauseStatusChanged(SoundManager* sender,
                                       const SoundManager::SoundSlotPauseStatusChangedEventArgs& e);
    void OnSoundSlotDestroyed(SoundManager* sender, const SoundManager::SoundSlotEventArgs& e);

    const bool autosave_;
    const FileWriter writer_;
    std::atomic<SoundManagerRecorderState> state_{SoundManagerRecorderState::Idle};
    bool isPaused_ = false;
    std::string path_;
    RecordingClock clock_;
    std::optional<DeltaBasedTimer> autosaveTimer_;
    std::optional<DeltaBasedTimer> markTimer_;

    std::vector<std::shared_ptr<SoundManager>> managers_;
    // Undo the subscriptions of every manager's 23 events.
    std::vector<std::function<void()>> unsubscribers_;

    // Main thread only: name to index.
    std::unordered_map<std::string, int32_t> fileIndices_;
    // Guarded by eventLock_: the event text and the names in index order, which a save copies.
    mutable std::mutex eventLock_;
    std::string eventText_;
    std::vector<std::string> fileNames_;
    mutable std::mutex markLock_;
    std::string markText_;
    int64_t lastMarkTime_ = 0;

    std::thread saveThread_;
    std::atomic<bool> saving_{false};
    // Set by a save that began in state Stopped and wrote its file.
    std::atomic<bool> finalSaved_{false};
};

}  // namespace wembric
