/*
 * Turns the events of the added sound managers into recording text and saves it. AddSoundManager
 * hooks the recorder's handlers to each manager's events through Listen, keeping one unsubscribe
 * closure per event. The handlers build lines with EventLine and append them through WriteLine,
 * which drops lines that are not forced while the recorder is paused. Update, called each frame,
 * writes marks, starts saves and finishes stopped or cancelled recordings; Reset then returns the
 * recorder to Idle and detaches it from every manager. Saves run SaveRecording on a worker thread,
 * which copies the texts under their locks through BuildText and hands the compressed bytes to the
 * writer.
 */
#include "entities/recording/SoundManagerRecorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "entities/recording/RecordingNumbers.h"
#include "framework/core/Utils.h"
#include "framework/platform/AtomicFile.h"
#include "framework/sound/SoundManagerSlot.h"

namespace wembric {

namespace {

using Keys = RecordingEventKeys;
using RecorderState = SoundManagerRecorderState;

// Truncates the fractional milliseconds toward zero, so a period counts as passed only when a
// whole 5000 or 30000 ms has elapsed; for example, 4999.9 gives 4999, and no mark is written yet.
int64_t WholeMilliseconds(const DeltaBasedTimer& timer) {
    return static_cast<int64_t>(std::trunc(timer.ElapsedMilliseconds));
}

// Builds one manager's line for a mark: the manager number and capacity after "Info:" and "|",
// then each setting joined by ":". The order of the fields comes from this concatenation alone.
std::string InfoLine(int32_t managerNumber, const SoundManager& manager) {
    // Each decimal carries its own ":" in front, so the fields after it need no further separator.
    auto decimal = [](float value) { return ":" + RecordingNumbers::FormatDecimal(value); };
    return "Info:" + std::to_string(managerNumber) + "|" + std::to_string(manager.Capacity()) +
           decimal(manager.MaxDistance()) + decimal(manager.PanStep()) + ":" +
           std::to_string(static_cast<int32_t>(manager.SoundPanMode())) + decimal(manager.VolumeStep()) +
           decimal(manager.BehindPitchDecrease()) + ":" + std::to_string(manager.SlotCleanFreaquency()) +
           decimal(manager.Volume()) + decimal(manager.ListenerX()) + decimal(manager.ListenerY());
}

// The optional parts that Play, Play2D and slot lines share.
void AddPlayOptions(RecordingLine& line, bool looping, float pan, float pitch, float volume, int64_t offset) {
    // Each option is written only when it differs from its default (not looping, pan 0, pitch 100,
    // volume 100, offset 0). For example, pitch 100 with volume 80 writes only the Volume key, and
    // a play with all defaults writes no option keys.
    if (looping) line.Flag(Keys::Looping);
    if (pan != 0) line.Decimal(Keys::Pan, pan);
    if (pitch != 100) line.Decimal(Keys::Pitch, pitch);
    if (volume != 100) line.Decimal(Keys::Volume, volume);
    if (offset != 0) line.Whole(Keys::Offset, offset);
}

}  // namespace

// [SECTION] Life

SoundManagerRecorder::SoundManagerRecorder(bool autosave, RecordingClock::Source clock, FileWriter writer)
    : autosave_(autosave),
      writer_(writer ? std::move(writer) : FileWriter([](const std::string& path, std::span<const uint8_t> bytes) {
          // With no writer given, saves go through platform::AtomicFile.
          platform::AtomicFile::WriteAllBytes(path, bytes);
      })),
      clock_(std::move(clock)) {}

// Waits for a running save before anything is torn down, because the worker reads the recorder's
// texts and state. The closures left after a Reset are empty; the others refer to managers still
// held in managers_.
SoundManagerRecorder::~SoundManagerRecorder() {
    JoinSave();
    for (auto& unsubscribe : unsubscribers_) unsubscribe();
}

// A manager's number is its index in managers_. A manager added while recording has its events
// written at once, but it appears in marks only from the next mark, because WriteMark walks
// managers_ each time.
void SoundManagerRecorder::AddSoundManager(std::shared_ptr<SoundManager> manager) {
    if (!manager) return;
    managers_.push_back(manager);
    Subscribe(*manager);
}

// Subscribes a member handler to one event that has arguments, and stores a closure that
// unsubscribes by the returned token. The closure holds the manager by reference, so it must run
// while the manager is still owned.
template <class Args>
void SoundManagerRecorder::Listen(SoundManager& manager, SoundManager::SoundEvent<Args> SoundManager::*event,
                                  void (SoundManagerRecorder::*handler)(SoundManager*, const Args&)) {
    auto token = (manager.*event).Subscribe(
        [this, handler](SoundManager* sender, const Args& args) { (this->*handler)(sender, args); });
    unsubscribers_.push_back([&manager, event, token] { (manager.*event).Unsubscribe(token); });
}

// The same for events that carry only the sender.
void SoundManagerRecorder::Listen(SoundManager& manager, Event<SoundManager*> SoundManager::*event,
                                  void (SoundManagerRecorder::*handler)(SoundManager*)) {
    auto token = (manager.*event).Subscribe([this, handler](SoundManager* sender) { (this->*handler)(sender); });
    unsubscribers_.push_back([&manager, event, token] { (manager.*event).Unsubscribe(token); });
}

// Hooks each of the 23 events of one manager to its handler. Every handler returns at once unless
// the state is Recording, so hooks made while Idle write nothing.
void SoundManagerRecorder::Subscribe(SoundManager& m) {
    using R = SoundManagerRecorder;
    Listen(m, &SoundManager::MaxDistanceChanged, &R::OnMaxDistanceChanged);
    Listen(m, &SoundManager::PanStepChanged, &R::OnPanStepChanged);
    Listen(m, &SoundManager::SoundPanModeChanged, &R::OnSoundPanModeChanged);
    Listen(m, &SoundManager::VolumeStepChanged, &R::OnVolumeStepChanged);
    Listen(m, &SoundManager::BehindPitchDecreaseChanged, &R::OnBehindPitchDecreaseChanged);
    Listen(m, &SoundManager::SlotCleanFreaquencyChanged, &R::OnSlotCleanFreaquencyChanged);
    Listen(m, &SoundManager::VolumeChanged, &R::OnVolumeChanged);
    Listen(m, &SoundManager::ListenerPositionUpdated, &R::OnListenerPositionUpdated);
    Listen(m, &SoundManager::SoundPlayed, &R::OnSoundPlayed);
    Listen(m, &SoundManager::SoundPlayed2D, &R::OnSoundPlayed2D);
    Listen(m, &SoundManager::AllSlotsDestroyed, &R::OnAllSlotsDestroyed);
    Listen(m, &SoundManager::AllSlotsPaused, &R::OnAllSlotsPaused);
    Listen(m, &SoundManager::AllSlotsResumed, &R::OnAllSlotsResumed);
    Listen(m, &SoundManager::SoundSlotCoordinatesUpdated, &R::OnSoundSlotCoordinatesUpdated);
    Listen(m, &SoundManager::SoundSlotLeftRangeChanged, &R::OnSoundSlotLeftRangeChanged);
    Listen(m, &SoundManager::SoundSlotRightRangeChanged, &R::OnSoundSlotRightRangeChanged);
    Listen(m, &SoundManager::SoundSlotBackwardRangeChanged, &R::OnSoundSlotBackwardRangeChanged);
    Listen(m, &SoundManager::SoundSlotForwardRangeChanged, &R::OnSoundSlotForwardRangeChanged);
    Listen(m, &SoundManager::SoundSlotPanChanged, &R::OnSoundSlotPanChanged);
    Listen(m, &SoundManager::SoundSlotPitchChanged, &R::OnSoundSlotPitchChanged);
    Listen(m, &SoundManager::SoundSlotVolumeChanged, &R::OnSoundSlotVolumeChanged);
    Listen(m, &SoundManager::SoundSlotPauseStatusChanged, &R::OnSoundSlotPauseStatusChanged);
    Listen(m, &SoundManager::SoundSlotDestroyed, &R::OnSoundSlotDestroyed);
}

// [SECTION] Recording

void SoundManagerRecorder::Start(const std::string& path, bool firstMarkWithSlots) {
    // Ignored unless Idle with at least one manager. A Stopped or Cancelled recording must first
    // be ended by Update, which resets the recorder to Idle.
    if (state_.load() != RecorderState::Idle || managers_.empty()) return;
    path_ = path;
    clock_.Reset();
    // Fresh timers start from zero for this recording. Pause, Resume and Update dereference them,
    // so they exist from here until Reset.
    autosaveTimer_.emplace();
    markTimer_.emplace();
    fileIndices_.clear();
    {
        std::lock_guard guard(eventLock_);
        eventText_.clear();
        fileNames_.clear();
    }
    {
        std::lock_guard guard(markLock_);
        markText_.clear();
    }
    // Cleared so that Update waits for this recording's own final save.
    finalSaved_ = false;
    // The first mark is written before the clock starts, so it has time 0 and sets lastMarkTime_
    // to 0; every end line then lies at 1 ms or later.
    WriteMark(firstMarkWithSlots);
    clock_.Start();
    // The state turns to Recording last, so events raised during the setup above write nothing.
    state_ = RecorderState::Recording;
}

void SoundManagerRecorder::Pause() {
    if (!IsRecording() || isPaused_) return;
    // Stopping the clock keeps the paused span out of event times, and pausing the timers keeps
    // marks and autosaves from coming due during a pause.
    clock_.Stop();
    autosaveTimer_->Paused = true;
    markTimer_->Paused = true;
    isPaused_ = true;
}

void SoundManagerRecorder::Resume() {
    if (!IsRecording() || !isPaused_) return;
    clock_.Start();
    autosaveTimer_->Paused = false;
    markTimer_->Paused = false;
    isPaused_ = false;
}

void SoundManagerRecorder::Stop(int64_t offsetMilliseconds) {
    if (!IsRecording()) return;
    // The end line is forced past the pause filter and moved past the last mark. For example, with
    // the last mark at 5000 and the clock at 5000 with offset 0, the end line gets 5001.
    WriteLine(RecordingFormat::EndLine(EndTimeAfterMarks(clock_.ElapsedMilliseconds() + offsetMilliseconds)), true);
    state_ = RecorderState::Stopped;
    if (!autosave_) StartSave();
}

void SoundManagerRecorder::Cancel() {
    // Only the state changes here; Update deletes the file and resets once no save is running.
    if (IsRecording()) state_ = RecorderState::Cancelled;
}

void SoundManagerRecorder::Update() {
    switch (state_.load()) {
        case RecorderState::Idle:
            return;
        case RecorderState::Cancelled:
            // A running save could write the file again after its removal, so the deletion waits
            // until the save is done.
            if (saving_) return;
            JoinSave();
            {
                // An autosave may have written the file; one that cannot be deleted stays.
                std::error_code ignored;
                // The error_code overload does not throw, and a file that no save has written yet
                // is simply not there.
                std::filesystem::remove(path_, ignored);
            }
            Reset();
            return;
        case RecorderState::Recording:
            // An autosave is skipped while another still runs. The timer keeps counting, so the
            // save starts on the first frame after the running one ends.
            if (autosave_ && !saving_ && WholeMilliseconds(*autosaveTimer_) >= AutosavePeriodMilliseconds) {
                autosaveTimer_->Restart();
                StartSave();
            }
            // A mark comes once the mark timer reaches 5000 ms of unpaused time, and each of these
            // marks carries slot lines.
            if (WholeMilliseconds(*markTimer_) >= MarkPeriodMilliseconds) {
                markTimer_->Restart();
                WriteMark(true);
            }
            return;
        case RecorderState::Stopped:
            if (saving_) return;
            // finalSaved_ is set only by a save that began in Stopped and wrote its file; only
            // then is the recorder reset. An autosaving recorder starts its final save here, and
            // starts it again after one that failed.
            if (finalSaved_) {
                JoinSave();
                Reset();
            } else if (autosave_) {
                StartSave();
            }
            return;
    }
}

void SoundManagerRecorder::Reset() {
    // Update calls this only in Stopped or Cancelled, after joining the save thread, so no worker
    // is reading the texts cleared below.
    if (state_.load() == RecorderState::Idle) return;
    // The recorder unsubscribes before clearing managers_, because each closure refers to its
    // manager by reference and managers_ may hold its last owner.
    for (auto& unsubscribe : unsubscribers_) unsubscribe();
    unsubscribers_.clear();
    managers_.clear();
    clock_.Reset();
    autosaveTimer_.reset();
    markTimer_.reset();
    fileIndices_.clear();
    path_.clear();
    {
        std::lock_guard guard(eventLock_);
        eventText_.clear();
        fileNames_.clear();
    }
    {
        std::lock_guard guard(markLock_);
        markText_.clear();
    }
    isPaused_ = false;
    finalSaved_ = false;
    state_ = RecorderState::Idle;
}

void SoundManagerRecorder::WriteLine(const std::string& line, bool force) {
    // Lines that are not forced are dropped while paused. Settings and the end line pass force, so
    // a setting changed during a pause is still in the file.
    if (isPaused_ && !force) return;
    // The lock is held only for the append, because a save on the worker copies eventText_.
    std::lock_guard guard(eventLock_);
    eventText_ += line;
    eventText_ += RecordingFormat::LineBreak;
}

void SoundManagerRecorder::WriteMark(bool withSlots) {
    // The block is built apart and appended in one step, so a save copies whole marks only.
    int64_t time = clock_.ElapsedMilliseconds();
    std::string block = "Mark:" + std::to_string(time);
    block += RecordingFormat::LineBreak;
    for (std::size_t number = 0; number < managers_.size(); ++number) {
        block += InfoLine(static_cast<int32_t>(number), *managers_[number]);
        block += RecordingFormat::LineBreak;
    }
    // Slot lines come after all Info lines. playing starts as false, so a slot is listed only when
    // the IsPlaying query sets it to true.
    for (std::size_t number = 0; withSlots && number < managers_.size(); ++number) {
        const SoundManager& manager = *managers_[number];
        for (int32_t place = 0; place < manager.Capacity(); ++place) {
            auto slot = manager.SlotAt(place);
            if (!slot) continue;
            bool playing = false;
            slot->Sound().System().IsPlaying(slot->Sound().Channel, playing);
            if (!playing) continue;
            block += SlotLine(static_cast<int32_t>(number), *slot);
            block += RecordingFormat::LineBreak;
        }
    }
    block += "EndMark";
    block += RecordingFormat::LineBreak;
    // The append and the time change together under markLock_. A save that reads lastMarkTime_
    // after its copy therefore sees a time at least that of every mark it copied.
    std::lock_guard guard(markLock_);
    markText_ += block;
    lastMarkTime_ = time;
}

int64_t SoundManagerRecorder::EndTimeAfterMarks(int64_t time) const {
    std::lock_guard guard(markLock_);
    // Replay from a mark starts at the first line later than the mark, and the end line is the
    // last line there is: a mark in the end line's millisecond would leave a file nobody can load.
    return std::max(time, lastMarkTime_ + 1);
}

// Describes a playing slot as a Play line (non-positional) or a Play2D line, with its current
// playback position as the offset. The position is added only when it is not zero.
std::string SoundManagerRecorder::SlotLine(int32_t managerNumber, SoundManagerSlot& slot) {
    RecordingLine line;
    line.Whole(slot.IsNonPositional() ? Keys::Play : Keys::Play2D, managerNumber)
        .Whole(Keys::Id, slot.Id())
        .Whole(Keys::File, FileIndex(slot.File()));
    AddPlayOptions(line, slot.Sound().IsLooping(), slot.Pan(), slot.Pitch(), slot.Volume(), slot.PlaybackPosition());
    if (!slot.IsNonPositional()) {
        line.Decimal(Keys::X, slot.X()).Decimal(Keys::Y, slot.Y());
        if (slot.IgnoreBehindPitchDecrease()) line.Flag(Keys::IgnoreBehindPitchDecrease);
    }
    return line.Text();
}

// The map lookup takes no lock, because fileIndices_ is touched only on the main thread; the lock
// covers fileNames_, which a save copies. A new name gets the next index: the third distinct name
// gets 2, which is also its place in fileNames_.
int32_t SoundManagerRecorder::FileIndex(const std::string& name) {
    auto found = fileIndices_.find(name);
    if (found != fileIndices_.end()) return found->second;
    std::lock_guard guard(eventLock_);
    auto index = static_cast<int32_t>(fileNames_.size());
    fileNames_.push_back(name);
    fileIndices_.emplace(name, index);
    return index;
}

// A linear search by pointer; the result is the sender's place in managers_, the same number its
// Info line carries.
int32_t SoundManagerRecorder::ManagerNumber(const SoundManager* sender) const {
    auto found = std::find_if(managers_.begin(), managers_.end(),
                              [sender](const auto& manager) { return manager.get() == sender; });
    return static_cast<int32_t>(found - managers_.begin());
}

// Every event line starts with the current recording time, then the event key with the sender's
// manager number as its value; spaced is passed on to RecordingLine.
RecordingLine SoundManagerRecorder::EventLine(char event, const SoundManager* sender, bool spaced) const {
    RecordingLine line(clock_.ElapsedMilliseconds(), spaced);
    line.Whole(event, ManagerNumber(sender));
    return line;
}

// Settings are forced, so they are written even while the recorder is paused.
void SoundManagerRecorder::WriteSetting(const RecordingLine& line) { WriteLine(line.Text(), true); }

void SoundManagerRecorder::WriteSlotValue(char event, const SoundManager* sender, int32_t id, float value) {
    WriteLine(EventLine(event, sender).Whole(Keys::Id, id).Decimal(Keys::Value, value).Text(), false);
}

// [SECTION] Saving

std::string SoundManagerRecorder::BuildText() const { return BuildText(state_.load()); }

// noted is the state the save saw when it began. A save begun in Recording gets a provisional end
// line; one begun in Stopped uses the end line that Stop already wrote into the event text.
std::string SoundManagerRecorder::BuildText(RecorderState noted) const {
    std::string text;
    {
        std::lock_guard guard(eventLock_);
        text = eventText_;
    }
    std::string marks;
    {
        std::lock_guard guard(markLock_);
        marks = markText_;
    }
    // The provisional end is read after the marks are copied, so it lies after every one of them.
    if (noted == RecorderState::Recording) {
        text += RecordingFormat::EndLine(EndTimeAfterMarks(clock_.ElapsedMilliseconds()));
        text += RecordingFormat::LineBreak;
    }
    text += marks;
    // Copied last, so every index of the copied lines is in it.
    std::vector<std::string> names;
    {
        std::lock_guard guard(eventLock_);
        names = fileNames_;
    }
    return text + RecordingFormat::Dictionary(names);
}

void SoundManagerRecorder::StartSave() {
    // Joins the previous, finished thread before assigning a new one. saving_ is set before the
    // thread starts, so Update never sees an idle gap between the call and the running save.
    JoinSave();
    saving_ = true;
    saveThread_ = Utils::StartThread([this] { SaveRecording(); });
}

void SoundManagerRecorder::SaveRecording() {
    // The state is read once at the start. A Stop during an autosave leaves finalSaved_ unset, so
    // Update starts one more save.
    RecorderState noted = state_.load();
    try {
        writer_(path_, RecordingFormat::Compress(BuildText(noted)));
        if (noted == RecorderState::Stopped) finalSaved_ = true;
    } catch (const std::exception&) {
        // A failed save changes nothing: an autosaving recorder tries its final save again.
    }
    // Cleared last, after finalSaved_, so an Update that sees no save running also sees that
    // save's result.
    saving_ = false;
}

void SoundManagerRecorder::JoinSave() {
    // A joinable std::thread terminates the program if it is assigned over or destroyed, so this
    // join comes before both.
    if (saveThread_.joinable()) saveThread_.join();
}

// [SECTION] Handlers: settings, written even while paused

void SoundManagerRecorder::OnMaxDistanceChanged(SoundManager* sender,
                                                const SoundManager::MaxDistanceChangedEventArgs& e) {
    if (!IsRecording()) return;
    // This handler and the other settings handlers go through WriteSetting, so a change made
    // during a pause is recorded.
    WriteSetting(EventLine(Keys::SetMaxDistance, sender).Decimal(Keys::Value, e.Value));
}

void SoundManagerRecorder::OnPanStepChanged(SoundManager* sender, const SoundManager::PanStepChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetPanStep, sender).Decimal(Keys::Value, e.Value));
}

void SoundManagerRecorder::OnSoundPanModeChanged(SoundManager* sender,
                                                 const SoundManager::SoundPanModeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetSoundPanMode, sender).Whole(Keys::Value, static_cast<int32_t>(e.Value)));
}

void SoundManagerRecorder::OnVolumeStepChanged(SoundManager* sender,
                                               const SoundManager::VolumeStepChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetVolumeStep, sender).Decimal(Keys::Value, e.Value));
}

void SoundManagerRecorder::OnBehindPitchDecreaseChanged(SoundManager* sender,
                                                        const SoundManager::BehindPitchDecreaseChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetBehindPitchDecrease, sender, true).Decimal(Keys::Value, e.Value));
}

void SoundManagerRecorder::OnSlotCleanFreaquencyChanged(SoundManager* sender,
                                                        const SoundManager::SlotCleanFreaquencyChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetSlotCleanFreaquency, sender, true).Whole(Keys::Value, e.Value));
}

void SoundManagerRecorder::OnVolumeChanged(SoundManager* sender, const SoundManager::VolumeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSetting(EventLine(Keys::SetVolume, sender).Decimal(Keys::Value, e.Value));
}

// [SECTION] Handlers: listener and plays, dropped while paused

void SoundManagerRecorder::OnListenerPositionUpdated(SoundManager* sender,
                                                     const SoundManager::ListenerPositionUpdatedEventArgs& e) {
    if (!IsRecording()) return;
    RecordingLine line = EventLine(Keys::UpdateListenerPosition, sender);
    // Listener moves, plays and slot changes are not forced, so WriteLine drops them while the
    // recorder is paused.
    WriteLine(line.Decimal(Keys::X, e.X).Decimal(Keys::Y, e.Y).Text(), false);
}

void SoundManagerRecorder::OnSoundPlayed(SoundManager* sender, const SoundManager::SoundPlayedEventArgs& e) {
    if (!IsRecording()) return;
    // The name takes its index even while paused, when the line itself is dropped.
    int32_t file = FileIndex(e.File);
    RecordingLine line = EventLine(Keys::Play, sender);
    line.Whole(Keys::Id, e.Id).Whole(Keys::File, file);
    AddPlayOptions(line, e.Looping, e.Pan, e.Pitch, e.Volume, e.Offset);
    WriteLine(line.Text(), false);
}

void SoundManagerRecorder::OnSoundPlayed2D(SoundManager* sender, const SoundManager::SoundPlayed2DEventArgs& e) {
    if (!IsRecording()) return;
    // As in OnSoundPlayed, the name takes its index before the line may be dropped.
    int32_t file = FileIndex(e.File);
    RecordingLine line = EventLine(Keys::Play2D, sender);
    line.Whole(Keys::Id, e.Id).Whole(Keys::File, file).Decimal(Keys::X, e.X).Decimal(Keys::Y, e.Y);
    AddPlayOptions(line, e.Looping, e.Pan, e.Pitch, e.Volume, e.Offset);
    // The flag is written only when it is set, so its absence means the pitch decrease applies.
    if (e.IgnoreBehindPitchDecrease) line.Flag(Keys::IgnoreBehindPitchDecrease);
    WriteLine(line.Text(), false);
}

void SoundManagerRecorder::OnAllSlotsDestroyed(SoundManager* sender) {
    if (!IsRecording()) return;
    WriteLine(EventLine(Keys::DestroyAllSlots, sender).Text(), false);
}

void SoundManagerRecorder::OnAllSlotsPaused(SoundManager* sender) {
    if (!IsRecording()) return;
    WriteLine(EventLine(Keys::PauseAllSlots, sender).Text(), false);
}

void SoundManagerRecorder::OnAllSlotsResumed(SoundManager* sender) {
    if (!IsRecording()) return;
    WriteLine(EventLine(Keys::ResumeAllSlots, sender, true).Text(), false);
}

// [SECTION] Handlers: slots, dropped while paused

void SoundManagerRecorder::OnSoundSlotCoordinatesUpdated(SoundManager* sender,
                                                         const SoundManager::SoundSlotCoordinatesUpdatedEventArgs& e) {
    if (!IsRecording()) return;
    RecordingLine line = EventLine(Keys::UpdateSlotCoordinates, sender);
    WriteLine(line.Whole(Keys::Id, e.Id).Decimal(Keys::X, e.X).Decimal(Keys::Y, e.Y).Text(), false);
}

void SoundManagerRecorder::OnSoundSlotLeftRangeChanged(SoundManager* sender,
                                                       const SoundManager::SoundSlotLeftRangeChangedEventArgs& e) {
    if (!IsRecording()) return;
    // The slot events of this section write the slot's Id and one decimal Value through
    // WriteSlotValue.
    WriteSlotValue(Keys::SetSlotLeftRange, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotRightRangeChanged(SoundManager* sender,
                                                        const SoundManager::SoundSlotRightRangeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotRightRange, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotBackwardRangeChanged(
    SoundManager* sender, const SoundManager::SoundSlotBackwardRangeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotBackwardRange, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotForwardRangeChanged(
    SoundManager* sender, const SoundManager::SoundSlotForwardRangeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotForwardRange, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotPanChanged(SoundManager* sender,
                                                 const SoundManager::SoundSlotPanChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotPan, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotPitchChanged(SoundManager* sender,
                                                   const SoundManager::SoundSlotPitchChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotPitch, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotVolumeChanged(SoundManager* sender,
                                                    const SoundManager::SoundSlotVolumeChangedEventArgs& e) {
    if (!IsRecording()) return;
    WriteSlotValue(Keys::SetSlotVolume, sender, e.Id, e.Value);
}

void SoundManagerRecorder::OnSoundSlotPauseStatusChanged(SoundManager* sender,
                                                         const SoundManager::SoundSlotPauseStatusChangedEventArgs& e) {
    if (!IsRecording()) return;
    RecordingLine line = EventLine(Keys::SetSlotPauseStatus, sender);
    // The pause status is written as the whole number 1 or 0.
    WriteLine(line.Whole(Keys::Id, e.Id).Whole(Keys::Paused, e.Paused ? 1 : 0).Text(), false);
}

void SoundManagerRecorder::OnSoundSlotDestroyed(SoundManager* sender, const SoundManager::SoundSlotEventArgs& e) {
    if (!IsRecording()) return;
    // Only the slot's Id is written; a replay identifies the slot by this Id and the manager
    // number.
    WriteLine(EventLine(Keys::DestroySlot, sender).Whole(Keys::Id, e.Id).Text(), false);
}

}  // namespace wembric
