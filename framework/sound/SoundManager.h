// SoundManager: plays sounds in a fixed number of slots, plainly (Play: fixed pan, volume, pitch) or
// positionally (Play2D: a source on a plane heard from a listener; x grows to the right, y grows
// forward). Positional slots take their pan, volume and pitch from the offset between source and
// listener; sources beyond MaxDistance are refused at play time, and paused (looping) or stopped
// (one-shot) when the listener moves away. Finished slots are freed every SlotCleanFreaquency plays.
//
// Every change of the manager's settings, every play and every change of a slot raises one of 23
// events whose record carries enough to redo the change: the recorder writes them, the recording
// player replays them on managers of its own. A manager is used by one thread; slot ids come from
// one atomic counter shared by all managers.
//
// Each manager owns an engine channel group, so that its Volume scales all of its sounds. Slots are
// shared objects: whoever keeps one after the play call checks IsLive() (a freed slot does nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Event.h"
#include "framework/core/Exceptions.h"
#include "framework/sound/Sound.h"
#include "framework/sound/engine/AudioEngine.h"

namespace wembric {

class SoundManagerSlot;

// No empty place for a new slot.
WEMBRIC_EXCEPTION(NoFreeSlotsException, Exception);
// The engine refused the bytes of the slot's sound file.
WEMBRIC_EXCEPTION(ErrorWhileCreatingSoundSlotException, Exception);

class SoundManager {
public:
    // [SECTION] Event records
    struct MaxDistanceChangedEventArgs { float Value; };
    struct PanStepChangedEventArgs { float Value; };
    struct SoundPanModeChangedEventArgs { Sound::PanMode Value; };
    struct VolumeStepChangedEventArgs { float Value; };
    struct BehindPitchDecreaseChangedEventArgs { float Value; };
    struct SlotCleanFreaquencyChangedEventArgs { int32_t Value; };
    struct VolumeChangedEventArgs { float Value; };
    struct ListenerPositionUpdatedEventArgs { float X; float Y; };
    struct SoundPlayedEventArgs {
        std::string File;
        float Pan;
        float Pitch;
        float Volume;
        int32_t Offset;  // milliseconds
        int32_t Id;
        bool Looping;
    };
    struct SoundPlayed2DEventArgs {
        std::string File;
        float X;
        float Y;
        float Pan;
        float Pitch;
        float Volume;
        int32_t Offset;  // milliseconds
        int32_t Id;
        bool Looping;
        bool IgnoreBehindPitchDecrease;
    };
    struct SoundSlotEventArgs { int32_t Id; };
    struct SoundSlotCoordinatesUpdatedEventArgs : SoundSlotEventArgs { float X; float Y; };
    struct SoundSlotLeftRangeChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotRightRangeChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotBackwardRangeChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotForwardRangeChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotPanChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotPitchChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotVolumeChangedEventArgs : SoundSlotEventArgs { float Value; };
    struct SoundSlotPauseStatusChangedEventArgs : SoundSlotEventArgs { bool Paused; };

    template <class Args>
    using SoundEvent = Event<SoundManager*, const Args&>;

    // [SECTION] Events, raised with the manager as sender
    SoundEvent<MaxDistanceChangedEventArgs> MaxDistanceChanged;
    SoundEvent<PanStepChangedEventArgs> PanStepChanged;
    SoundEvent<SoundPanModeChangedEventArgs> SoundPanModeChanged;
    SoundEvent<VolumeStepChangedEventArgs> VolumeStepChanged;
    SoundEvent<BehindPitchDecreaseChangedEventArgs> BehindPitchDecreaseChanged;
    SoundEvent<SlotCleanFreaquencyChangedEventArgs> SlotCleanFreaquencyChanged;
    SoundEvent<VolumeChangedEventArgs> VolumeChanged;
    SoundEvent<ListenerPositionUpdatedEventArgs> ListenerPositionUpdated;
    SoundEvent<SoundPlayedEventArgs> SoundPlayed;
    SoundEvent<SoundPlayed2DEventArgs> SoundPlayed2D;
    Event<SoundManager*> AllSlotsDestroyed;
    Event<SoundManager*> AllSlotsPaused;
    Event<SoundManager*> AllSlotsResumed;
    SoundEvent<SoundSlotCoordinatesUpdatedEventArgs> SoundSlotCoordinatesUpdated;
    SoundEvent<SoundSlotLeftRangeChangedEventArgs> SoundSlotLeftRangeChanged;
    SoundEvent<SoundSlotRightRangeChangedEventArgs> SoundSlotRightRangeChanged;
    SoundEvent<SoundSlotBackwardRangeChangedEventArgs> SoundSlotBackwardRangeChanged;
    SoundEvent<SoundSlotForwardRangeChangedEventArgs> SoundSlotForwardRangeChanged;
    SoundEvent<SoundSlotPanChangedEventArgs> SoundSlotPanChanged;
    SoundEvent<SoundSlotPitchChangedEventArgs> SoundSlotPitchChanged;
    SoundEvent<SoundSlotVolumeChangedEventArgs> SoundSlotVolumeChanged;
    SoundEvent<SoundSlotPauseStatusChangedEventArgs> SoundSlotPauseStatusChanged;
    SoundEvent<SoundSlotEventArgs> SoundSlotDestroyed;

    // [SECTION] Life
    // A manager with `capacity` places (std::out_of_range when below 1) and its own channel group.
    SoundManager(int32_t capacity, Sound::PanMode panMode);
    // Frees every slot still held and releases the channel group.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // [SECTION] Playing
    // Plays a sound with fixed pan, pitch and volume, from `offset` ms. Raises SoundPlayed before
    // loading; load failures propagate and leave the slot in its place, inactive.
    std::shared_ptr<SoundManagerSlot> Play(const std::string& file, bool looping, float pan, float pitch,
                                           float volume, int32_t offset);
    // Plays a sound at (x, y) heard from the listener; null when the source is beyond MaxDistance.
    std::shared_ptr<SoundManagerSlot> Play2D(const std::string& file, int32_t x, int32_t y, bool looping,
                                             float pan, float pitch, float volume, int32_t offset,
                                             bool ignoreBehindPitchDecrease);
    // Moves the listener, applies the distance rules to every slot and raises ListenerPositionUpdated.
    // Without force, a position equal to the current one changes nothing.
    void UpdateListenerPosition(float x, float y, bool force);
    // Frees every slot (no per-slot event), then raises AllSlotsDestroyed.
    void DestroyAllSlots();
    // Pauses every slot (no per-slot event), then raises AllSlotsPaused.
    void PauseAllSlots();
    // Resumes every slot, out-of-range ones included, then raises AllSlotsResumed.
    void ResumeAllSlots();
    // The slot with this Id in any place, or null.
    std::shared_ptr<SoundManagerSlot> FindSlot(int32_t id) const;

    // [SECTION] Settings: a setter that changes its value raises its event; an equal value does nothing.
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float value);
    float PanStep() const { return panStep_; }
    void SetPanStep(float value);
    Sound::PanMode SoundPanMode() const { return soundPanMode_; }
    // Applies to slots created afterwards.
    void SetSoundPanMode(Sound::PanMode value);
    float VolumeStep() const { return volumeStep_; }
    void SetVolumeStep(float value);
    float BehindPitchDecrease() const { return behindPitchDecrease_; }
    void SetBehindPitchDecrease(float value);
    int32_t SlotCleanFreaquency() const { return slotCleanFreaquency_; }
    void SetSlotCleanFreaquency(int32_t value);
    float Volume() const { return volume_; }
    // Also sets the channel group's gain.
    void SetVolume(float value);

    float ListenerX() const { return listenerX_; }
    float ListenerY() const { return listenerY_; }
    int32_t Capacity() const { return capacity_; }
    int32_t PlayCounter() const { return playCounter_; }
    int32_t HighestSlotIndex() const { return highestSlotIndex_; }
    // The slot at a place, or null when the place is empty.
    std::shared_ptr<SoundManagerSlot> SlotAt(int32_t index) const;
    engine::ChannelGroup ChannelGroup() const { return channelGroup_; }

private:
    friend class SoundManagerSlot;

    void CreateChannelGroup(const std::string& name);
    void ReleaseChannelGroup();
    int32_t GetFreeSlotIndex();
    void CountPlayAndClean();
    void CleanSlots();
    void UpdateHighestSlotIndex();
    void UpdateSlot(int32_t index);
    void LoadAndCheck(SoundManagerSlot& slot, const std::string& file);
    void JoinChannelGroup(const SoundManagerSlot& slot);
    // Frees the slot's sound and empties its place.
    void FreeSlot(int32_t index);

    std::vector<std::shared_ptr<SoundManagerSlot>> slots_;
    std::shared_ptr<engine::System> system_;
    float listenerX_ = 0;
    float listenerY_ = 0;
    int32_t capacity_ = 0;
    float maxDistance_ = 50;
    float panStep_ = 3;
    Sound::PanMode soundPanMode_ = Sound::PanMode::Normal;
    float volumeStep_ = 5;
    float behindPitchDecrease_ = 0;
    int32_t slotCleanFreaquency_ = 3;
    int32_t playCounter_ = 0;
    int32_t highestSlotIndex_ = 0;
    float volume_ = 100;
    engine::ChannelGroup channelGroup_;
};

}  // namespace wembric
