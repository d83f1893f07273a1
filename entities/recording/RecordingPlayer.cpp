/*
 * Replays a recording in real time on a thread of its own. The main-thread RecordingPlayer owns a
 * shared Playback and only posts requests to it through atomic flags and values. The thread's
 * Cycle serves these requests in a fixed order: stop, volume, resume, seeks, then pause. It also
 * advances a clock kept in 100-ns ticks and performs each event line whose time has come, on sound
 * managers rebuilt from the recording's marks. After the end line it fades the managers out, and
 * Finish then resets the state so Start can run again. Load replaces the Playback, so a thread
 * still running works on the old one until it stops.
 */
#include "entities/recording/RecordingPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "entities/recording/RecordingFormat.h"
#include "framework/core/Utils.h"
#include "framework/platform/WindowSystem.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManagerSlot.h"

namespace wembric {

namespace fs = std::filesystem;

namespace {

using Keys = RecordingEventKeys;

// A dictionary name must name a file inside the sound folder.
bool SoundFileExists(const std::string& name) {
    // Empty names, NUL bytes, ".." anywhere and rooted paths are refused before the file system is
    // asked; any other name is joined under Sound::LoadOptions.BasePath.
    if (name.empty() || name.find('\0') != std::string::npos || name.find("..") != std::string::npos ||
        fs::path(name).has_root_path()) {
        return false;
    }
    const std::string& base = Sound::LoadOptions.BasePath;
    fs::path path = base.empty() ? fs::path(name) : fs::path(base) / name;
    // With the error_code overload, a failing check reads as false instead of throwing.
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

float BoundedVolume(float volume) { return std::clamp(volume, 0.0f, RecordingPlayer::MaxVolume); }

float BoundedPitch(float pitch) { return std::clamp(pitch, RecordingPlayer::MinPitch, RecordingPlayer::MaxPitch); }

std::shared_ptr<SoundManager> NewManager(int32_t capacity) {
    // Each replayed manager starts in Normal pan mode; ApplyInfo and SetSoundPanMode events set
    // the recorded mode.
    return std::make_shared<SoundManager>(capacity, Sound::PanMode::Normal);
}

RecordingPlayer::Timing WithDefaults(RecordingPlayer::Timing timing) {
    // Now returns nanoseconds, which NowTicks divides by 100.
    if (!timing.Now) timing.Now = [] { return platform::Sdl3().GetTicksNS(); };
    if (!timing.Sleep) {
        timing.Sleep = [](int32_t milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        };
    }
    return timing;
}

}  // namespace

// [SECTION] The playback state, shared by the player and its thread

class RecordingPlayer::Playback {
public:
    Playback(const Timing& timing, float volume) : time_(timing) { Volume = volume; }

    bool Load(const std::string& path) {
        // A RecordingFormatException is not caught here, so it leaves IsLoaded false and reaches
        // the caller of RecordingPlayer::Load.
        Recording = RecordingFile::Load(path, &SoundFileExists);
        IsLoaded = Recording != nullptr;
        return IsLoaded;
    }

    // On the main thread; `self` is this playback, which the thread keeps alive.
    void Start(const std::shared_ptr<Playback>& self) {
        if (!IsLoaded || IsPlaying) return;
        // A pause or resume asked for as the last playback ended was never served; it is not
        // this playback's.
        PauseRequested = false;
        ResumeRequested = false;
        lastClockTicks_ = NowTicks();
        // Load returns null for a recording without marks, so a loaded one has a first mark;
        // applying it here, before the thread exists, sets up managers, sounds and Position.
        ApplyMark(Recording->Marks().front());
        // Set before the thread starts, so queries made right after Start already see a playing
        // state.
        IsPlaying = true;
        // The process exit stops the playback first, like the player's Stop.
        Utils::StartStoppableThread([self] { self->EventPerformer(); },
                                    [weak = std::weak_ptr(self)] {
                                        // The stop hook holds only a weak reference and so keeps
                                        // no finished playback alive; the thread's lambda holds
                                        // self strongly.
                                        if (auto playback = weak.lock()) playback->StopRequested = true;
                                    });
    }

    std::unique_ptr<RecordingFile> Recording;
    // Parallel to BaseVolumes: BaseVolumes[i] is manager i's recorded volume, and the manager's
    // real volume is that times Volume, bounded.
    std::vector<std::shared_ptr<SoundManager>> Managers;
    std::vector<float> BaseVolumes;

    // Replay position in 100-ns ticks; ms times are multiplied by 10000.
    std::atomic<int64_t> Position{0};
    // The mark the position last passed; seeks count from it.
    std::atomic<int32_t> MarkIndex{0};
    // Seek requests hold a number of marks; the thread takes and clears them with exchange, and a
    // count of 0 or less does nothing.
    std::atomic<int32_t> SeekBackwardRequest{0};
    std::atomic<int32_t> SeekForwardRequest{0};
    std::atomic<float> Volume{1.0f};
    std::atomic<float> RequestedVolume{1.0f};
    std::atomic<bool> IsLoaded{false};
    std::atomic<bool> IsPlaying{false};
    std::atomic<bool> IsEnded{false};
    std::atomic<bool> IsPaused{false};
    std::atomic<bool> VolumeChangeRequested{false};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> PauseRequested{false};
    std::atomic<bool> ResumeRequested{false};

private:
    void EventPerformer() {
        while (Cycle()) {
        }
    }

    // One cycle of the playback thread; false once the playback has finished.
    bool Cycle() {
        // Stop is served first, so it wins over every other request of the same cycle.
        if (StopRequested.exchange(false)) return Finish();
        if (VolumeChangeRequested.exchange(false)) {
            float volume = RequestedVolume;
            for (std::size_t index = 0; index < Managers.size(); ++index) {
                Managers[index]->SetVolume(BoundedVolume(BaseVolumes[index] * volume));
            }
            // Published after the managers: whoever reads the new volume sees them changed.
            Volume = volume;
        }
        if (ResumeRequested.exchange(false)) {
            // The paused time does not count.
            lastClockTicks_ = NowTicks();
            for (auto& manager : Managers) manager->ResumeAllSlots();
            IsPaused = false;
        }
        // While paused, only stop, volume and resume are served; seeks and events wait.
        if (IsPaused) {
            time_.Sleep(PausedCycleMilliseconds);
            return true;
        }
        time_.Sleep(PlayingCycleMilliseconds);
        UpdateClock();
        const auto& marks = Recording->Marks();
        auto next = static_cast<std::size_t>(MarkIndex) + 1;
        // At most one mark is passed per cycle: with the next mark at 5000 ms, the index moves
        // once Position reaches 50,000,000 ticks.
        if (next < marks.size() && marks[next].Time <= Position / 10000) ++MarkIndex;
        if (int32_t count = SeekBackwardRequest.exchange(0); count > 0) {
            // Going back past the first mark lands on it: index 3 with a count of 5 gives 0.
            MarkIndex = MarkIndex > count ? MarkIndex - count : 0;
            ApplyMark(marks[static_cast<std::size_t>(MarkIndex.load())]);
        }
        if (int32_t count = SeekForwardRequest.exchange(0); count > 0) {
            // With 4 marks and the index at 2, a count of 1 moves to mark 3 and a count of 2
            // finishes.
            int64_t target = static_cast<int64_t>(MarkIndex) + count;
            // Past the last mark the playback ends at once, without a fade-out.
            if (target >= static_cast<int64_t>(marks.size())) return Finish();
            MarkIndex = static_cast<int32_t>(target);
            ApplyMark(marks[static_cast<std::size_t>(target)]);
        }
        // After the end, each cycle performs no events and takes one fade-out step; Finish follows
        // once every manager is at volume 0.
        if (!IsEnded) {
            PerformDueEvents();
        } else if (StepFadeOut()) {
            return Finish();
        }
        // A pause is served last, so events already due in this cycle are performed before the
        // slots pause.
        if (PauseRequested.exchange(false)) {
            for (auto& manager : Managers) manager->PauseAllSlots();
            IsPaused = true;
        }
        return true;
    }

    // One ms is 10000 of these ticks.
    int64_t NowTicks() const { return static_cast<int64_t>(time_.Now() / 100); }

    void UpdateClock() {
        int64_t now = NowTicks();
        Position += now - lastClockTicks_;
        lastClockTicks_ = now;
    }

    void ApplyMark(const RecordingMark& mark) {
        // Everything playing is cleared before the snapshot is rebuilt, so sounds from before a
        // seek do not carry over.
        for (auto& manager : Managers) manager->DestroyAllSlots();
        for (std::size_t index = 0; index < mark.Infos.size(); ++index) ApplyInfo(index, mark.Infos[index]);
        // The sounds playing at the mark start again from their recorded positions.
        for (std::string_view line : mark.SlotLines) PerformEvent(RecordingFormat::Split(line, '|'));
        Position = mark.Time * 10000;
        // ReadNextEvent scans from lineIndex_ + 1, so the scan begins at FirstEventLine.
        lineIndex_ = static_cast<int64_t>(mark.FirstEventLine) - 1;
        ReadNextEvent();
    }

    void ApplyInfo(std::size_t index, const SoundManagerInfo& info) {
        // Infos are applied from index 0 upward, so a new manager is only ever appended at the
        // end.
        if (index == Managers.size()) {
            Managers.push_back(NewManager(info.Capacity));
            BaseVolumes.push_back(Managers.back()->Volume());
        } else if (info.Capacity > Managers[index]->Capacity()) {
            Managers[index] = NewManager(info.Capacity);
        }
        SoundManager& manager = *Managers[index];
        manager.SetMaxDistance(info.MaxDistance);
        manager.SetPanStep(info.PanStep);
        manager.SetSoundPanMode(static_cast<Sound::PanMode>(info.SoundPanMode));
        manager.SetVolumeStep(info.VolumeStep);
        manager.SetBehindPitchDecrease(info.BehindPitchDecrease);
        manager.SetSlotCleanFreaquency(info.SlotCleanFreaquency);
        // A recorded volume of 80 with a player volume of 1.5 gives 120 before BoundedVolume.
        BaseVolumes[index] = BoundedVolume(info.Volume);
        manager.SetVolume(BoundedVolume(BaseVolumes[index] * Volume));
        manager.UpdateListenerPosition(info.ListenerX, info.ListenerY, false);
    }

    void PerformDueEvents() {
        // The clock in ms; every event at or before it is performed in this cycle, several at once
        // when they share a time or replay has fallen behind.
        int64_t now = Position / 10000;
        while (!IsEnded) {
            // Event lines that run out before an end line end the replay as the end line would.
            if (!pendingEvent_) {
                IsEnded = true;
                return;
            }
            if (pendingEvent_->Time > now) return;
            PerformEvent(pendingEvent_->Parts);
            // An EndRecording event sets IsEnded inside PerformEvent; stopping here reads no later
            // line.
            if (IsEnded) return;
            ReadNextEvent();
        }
    }

    void ReadNextEvent() {
        const auto& lines = Recording->Lines();
        // Lines ReadEventLine does not accept are passed over; when none is left, pendingEvent_
        // stays empty, which PerformDueEvents treats as the end.
        for (auto index = static_cast<std::size_t>(lineIndex_ + 1); index < lines.size(); ++index) {
            if (auto event = RecordingFormat::ReadEventLine(lines[index])) {
                pendingEvent_ = std::move(event);
                lineIndex_ = static_cast<int64_t>(index);
                return;
            }
        }
        pendingEvent_.reset();
    }

    void PerformEvent(std::span<const std::string_view> parts) {
        auto event = RecordingFormat::ReadEvent(parts);
        // Events ReadEvent cannot read are skipped.
        if (!event) return;
        if (event->Key == Keys::EndRecording) {
            IsEnded = true;
            return;
        }
        // The manager may be created here when the event names one beyond the list.
        auto number = GetSoundManager(event->Manager);
        if (!number) return;
        try {
            Dispatch(*number, *event);
        } catch (const Exception&) {
            // The sound layer refused this event (no free slot, a sound that does not load):
            // replay goes on without it.
        }
    }

    // The place of manager n; a new manager at the next place when n lies beyond the list.
    std::optional<std::size_t> GetSoundManager(int32_t number) {
        if (number < 0) return std::nullopt;
        if (static_cast<std::size_t>(number) < Managers.size()) return static_cast<std::size_t>(number);
        // Once there are MaxManagers managers, events naming a further one are dropped.
        if (Managers.size() >= static_cast<std::size_t>(RecordingLimits::MaxManagers)) return std::nullopt;
        // Whatever number is named, the new manager takes the next place: with two managers, an
        // event for manager 7 lands on place 2, and a later event for 7 creates yet another. A new
        // manager gets capacity 100 and base volume 100.
        Managers.push_back(NewManager(100));
        BaseVolumes.push_back(100);
        Managers.back()->SetVolume(100 * Volume);
        return Managers.size() - 1;
    }

    const std::string* SoundFile(int32_t index) const {
        const auto& files = Recording->SoundFiles();
        auto found = files.find(index);
        return found == files.end() ? nullptr : &found->second;
    }

    void Dispatch(std::size_t number, const RecordedEvent& e) {
        SoundManager& manager = *Managers[number];
        switch (e.Key) {
            case Keys::SetMaxDistance: manager.SetMaxDistance(e.Value); return;
            case Keys::SetPanStep: manager.SetPanStep(e.Value); return;
            case Keys::SetSoundPanMode: manager.SetSoundPanMode(static_cast<Sound::PanMode>(e.WholeValue)); return;
            case Keys::SetVolumeStep: manager.SetVolumeStep(e.Value); return;
            case Keys::SetBehindPitchDecrease: manager.SetBehindPitchDecrease(e.Value); return;
            case Keys::SetSlotCleanFreaquency: manager.SetSlotCleanFreaquency(e.WholeValue); return;
            case Keys::SetVolume:
                BaseVolumes[number] = BoundedVolume(e.Value);
                manager.SetVolume(BoundedVolume(BaseVolumes[number] * Volume));
                return;
            case Keys::UpdateListenerPosition: manager.UpdateListenerPosition(e.X, e.Y, false); return;
            case Keys::Play:
                if (const std::string* file = SoundFile(e.File)) {
                    // The slot takes the recorded Id so that later slot events find it with
                    // FindSlot; a file index missing from the dictionary skips the Play.
                    manager.Play(*file, e.Looping, e.Pan, BoundedPitch(e.Pitch), BoundedVolume(e.Volume), e.Offset)
                        ->SetId(e.Id);
                }
                return;
            case Keys::Play2D:
                if (const std::string* file = SoundFile(e.File)) {
                    auto slot = manager.Play2D(*file, e.WholeX, e.WholeY, e.Looping, e.Pan, BoundedPitch(e.Pitch),
                                               BoundedVolume(e.Volume), e.Offset, e.IgnoreBehindPitchDecrease);
                    if (slot) slot->SetId(e.Id);
                }
                return;
            case Keys::DestroyAllSlots: manager.DestroyAllSlots(); return;
            case Keys::PauseAllSlots: manager.PauseAllSlots(); return;
            case Keys::ResumeAllSlots: manager.ResumeAllSlots(); return;
            // Any other key goes to the slot events, which ignore keys they do not handle.
            default: DispatchSlotEvent(manager, e); return;
        }
    }

    // Slot events find their slot by the recorded Id; none found, nothing happens.
    static void DispatchSlotEvent(SoundManager& manager, const RecordedEvent& e) {
        auto slot = manager.FindSlot(e.Id);
        if (!slot) return;
        switch (e.Key) {
            case Keys::UpdateSlotCoordinates: slot->UpdateCoordinates(e.X, e.Y, false); return;
            case Keys::SetSlotLeftRange: slot->SetLeftRange(e.Value); return;
            case Keys::SetSlotRightRange: slot->SetRightRange(e.Value); return;
            case Keys::SetSlotBackwardRange: slot->SetBackwardRange(e.Value); return;
            case Keys::SetSlotForwardRange: slot->SetForwardRange(e.Value); return;
            case Keys::SetSlotPan: slot->SetPan(e.Value); return;
            // Pitch and volume are bounded to the player's range, as for Play.
            case Keys::SetSlotPitch: slot->SetPitch(BoundedPitch(e.Value)); return;
            case Keys::SetSlotVolume: slot->SetVolume(BoundedVolume(e.Value)); return;
            case Keys::SetSlotPauseStatus: slot->SetPaused(e.WholeValue != 0); return;
            case Keys::DestroySlot: slot->Destroy(true); return;
            default: return;
        }
    }

    // Lowers the first manager still above volume 0; true when none is.
    bool StepFadeOut() {
        // Managers fade one after another: each cycle removes FadeOutStep from the first manager
        // still above 0, so a manager's fade begins only when those before it are silent.
        for (auto& manager : Managers) {
            if (manager->Volume() > 0) {
                manager->SetVolume(manager->Volume() - FadeOutStep);
                return false;
            }
        }
        return true;
    }

    // Ends the playback; always false, for the cycle to return.
    bool Finish() {
        // Managers are kept, with their slots destroyed; a later Start rebuilds their settings
        // from the first mark.
        for (auto& manager : Managers) manager->DestroyAllSlots();
        IsPaused = false;
        IsEnded = false;
        Position = 0;
        SeekBackwardRequest = 0;
        SeekForwardRequest = 0;
        MarkIndex = 0;
        // Last: a Start that sees it false never overlaps this thread's work.
        IsPlaying = false;
        return false;
    }

    Timing time_;
    int64_t lastClockTicks_ = 0;
    int64_t lineIndex_ = -1;
    std::optional<RecordingFormat::EventLine> pendingEvent_;
};

// [SECTION] The player, on the main thread

RecordingPlayer::RecordingPlayer() : RecordingPlayer(Timing{}) {}

RecordingPlayer::RecordingPlayer(Timing timing)
    : timing_(WithDefaults(std::move(timing))), playback_(std::make_shared<Playback>(timing_, 1.0f)) {}

RecordingPlayer::~RecordingPlayer() {
    // The thread's lambda keeps the Playback alive, so the request is served after the player is
    // gone.
    if (playback_->IsPlaying) playback_->StopRequested = true;
}

bool RecordingPlayer::Load(const std::string& path) {
    // The player volume carries over to the new playback.
    float volume = playback_->Volume;
    // A playback still running keeps its own state and finishes on its own.
    if (playback_->IsPlaying) playback_->StopRequested = true;
    playback_ = std::make_shared<Playback>(timing_, volume);
    return playback_->Load(path);
}

void RecordingPlayer::Start() { playback_->Start(playback_); }

void RecordingPlayer::Stop() {
    if (playback_->IsLoaded && playback_->IsPlaying) playback_->StopRequested = true;
}

void RecordingPlayer::Pause() {
    if (playback_->IsLoaded && playback_->IsPlaying && !playback_->IsPaused) playback_->PauseRequested = true;
}

void RecordingPlayer::Resume() {
    if (playback_->IsLoaded && playback_->IsPlaying && playback_->IsPaused) playback_->ResumeRequested = true;
}

void RecordingPlayer::SeekBackward(int32_t marks) {
    const Playback& p = *playback_;
    // A seek is dropped while paused or ended; a second seek made before the thread serves the
    // first replaces its count instead of adding to it.
    if (p.IsLoaded && p.IsPlaying && !p.IsPaused && !p.IsEnded) playback_->SeekBackwardRequest = marks;
}

void RecordingPlayer::SeekForward(int32_t marks) {
    const Playback& p = *playback_;
    if (p.IsLoaded && p.IsPlaying && !p.IsPaused && !p.IsEnded) playback_->SeekForwardRequest = marks;
}

float RecordingPlayer::Volume() const { return playback_->Volume; }

void RecordingPlayer::SetVolume(float volume) {
    // Written so that NaN fails the range test too; values outside 0 to 2 are ignored.
    if (!playback_->IsLoaded || !(volume >= 0.0f && volume <= 2.0f)) return;
    if (playback_->IsPlaying) {
        // The value first: the thread reads it once it sees the request.
        playback_->RequestedVolume = volume;
        playback_->VolumeChangeRequested = true;
    } else {
        // When not playing, the value is stored directly and takes effect when the next Start
        // applies the first mark.
        playback_->Volume = volume;
    }
}

bool RecordingPlayer::IsLoaded() const { return playback_->IsLoaded; }

bool RecordingPlayer::IsPlaying() const { return playback_->IsPlaying; }

bool RecordingPlayer::IsPaused() const { return playback_->IsPaused; }

bool RecordingPlayer::IsEnded() const { return playback_->IsEnded; }

// In 100-ns ticks, unlike EndTime, which is in ms.
int64_t RecordingPlayer::Position() const { return playback_->Position; }

int64_t RecordingPlayer::EndTime() const { return playback_->Recording ? playback_->Recording->EndTime() : 0; }

int32_t RecordingPlayer::MarkIndex() const { return playback_->MarkIndex; }

const std::vector<RecordingMark>& RecordingPlayer::Marks() const {
    // An empty list is returned when no recording was read, so callers always get a reference to a
    // live object.
    static const std::vector<RecordingMark> none;
    return playback_->Recording ? playback_->Recording->Marks() : none;
}

const std::map<int32_t, std::string>& RecordingPlayer::SoundFiles() const {
    static const std::map<int32_t, std::string> none;
    return playback_->Recording ? playback_->Recording->SoundFiles() : none;
}

const std::vector<std::shared_ptr<SoundManager>>& RecordingPlayer::Managers() const { return playback_->Managers; }

const std::vector<float>& RecordingPlayer::BaseVolumes() const { return playback_->BaseVolumes; }

}  // namespace wembric
