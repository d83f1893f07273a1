// SoundManagerSlot: one place of a SoundManager with its playing Sound, its base pan, volume and
// pitch, and (for positional slots) its source point widened by four ranges into a box. Slots are
// made only by SoundManager::Play and SoundManager::Play2D. Setters raise the manager's slot events.
// Once the manager frees the slot (cleaning, Destroy, DestroyAllSlots, the manager's end) the slot
// is no longer live: its calls change nothing and raise nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/sound/Sound.h"

namespace wembric {

class SoundManager;

class SoundManagerSlot {
public:
    // Process-wide source of slot ids, shared by all managers and threads.
    inline static std::atomic<int32_t> NextId{0};

    SoundManagerSlot(int32_t index, bool nonPositional, float pan, float pitch, float volume, SoundManager* manager);
    SoundManagerSlot(const SoundManagerSlot&) = delete;
    SoundManagerSlot& operator=(const SoundManagerSlot&) = delete;

    // True while the slot holds its place in its manager.
    bool IsLive() const { return manager_ != nullptr; }
    wembric::Sound& Sound() { return sound_; }
    const std::string& File() const { return file_; }
    SoundManager* Manager() const { return manager_; }
    int32_t Index() const { return index_; }
    int32_t Id() const { return id_; }
    // The recording player gives a replayed slot the id its recording names.
    void SetId(int32_t id) { id_ = id; }
    float X() const { return x_; }
    float Y() const { return y_; }
    bool Active() const { return active_; }
    bool IsNonPositional() const { return isNonPositional_; }
    bool OutOfRange() const { return outOfRange_; }
    bool IgnoreBehindPitchDecrease() const { return ignoreBehindPitchDecrease_; }
    // The channel's position in milliseconds; 0 when it cannot be read.
    int32_t PlaybackPosition() const;

    // Moves the source and re-applies the positional values; raises SoundSlotCoordinatesUpdated.
    // Without force, equal coordinates change nothing.
    void UpdateCoordinates(float x, float y, bool force);
    // The range setters re-apply the positional values and raise their event, even when unchanged.
    float LeftRange() const { return leftRange_; }
    void SetLeftRange(float value);
    float RightRange() const { return rightRange_; }
    void SetRightRange(float value);
    float BackwardRange() const { return backwardRange_; }
    void SetBackwardRange(float value);
    float ForwardRange() const { return forwardRange_; }
    void SetForwardRange(float value);
    // The base-value setters re-apply all values and raise their event, even when unchanged.
    float Pan() const { return pan_; }
    void SetPan(float value);
    float Pitch() const { return pitch_; }
    void SetPitch(float value);
    float Volume() const { return volume_; }
    void SetVolume(float value);
    bool Paused() const { return sound_.Paused; }
    // Pauses or resumes the channel; raises SoundSlotPauseStatusChanged.
    void SetPaused(bool value);

    // 0 for a plain slot; else the distance from the source point to the listener, rounded to
    // the nearest integer (halves to even).
    float DistanceToListener() const;
    // Sends the slot's values to its sound: plain slots only when forced; positional slots always,
    // measured from the point of the range box nearest to the listener.
    void Update(bool force);
    // Frees the sound and empties the slot's place; with raiseEvent, raises SoundSlotDestroyed.
    void Destroy(bool raiseEvent);

    // Gives a sound the pan, volume and pitch of a source at (sx, sy) heard from (lx, ly).
    static void Apply2D(wembric::Sound& sound, float lx, float ly, float sx, float sy, float panStep,
                        float volumeStep, float behind, float pan, float volume, float pitch);

private:
    friend class SoundManager;

    // Called by the manager when it frees the slot: the slot lets go of it.
    void Detach();

    wembric::Sound sound_;
    std::string file_;
    SoundManager* manager_;
    int32_t index_;
    int32_t id_;
    float x_ = 0;
    float y_ = 0;
    float leftRange_ = 0;
    float rightRange_ = 0;
    float backwardRange_ = 0;
    float forwardRange_ = 0;
    float pan_;
    float volume_;
    float pitch_;
    bool active_ = false;
    bool isNonPositional_;
    bool outOfRange_ = false;
    bool ignoreBehindPitchDecrease_ = false;
};

}  // namespace wembric
