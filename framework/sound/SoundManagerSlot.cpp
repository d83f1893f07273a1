/*
 * Holds one playing sound and the values a SoundManager gave it, and turns them into engine pan,
 * volume and pitch. Setters store a value, call Update to re-apply it and raise the matching event
 * on the manager, but each returns early once Detach has cleared manager_. Positional slots are
 * measured from their range box, while plain ones copy their base values.
 */
#include "framework/sound/SoundManagerSlot.h"

#include <cmath>

#include "framework/sound/SoundManager.h"

namespace wembric {

SoundManagerSlot::SoundManagerSlot(int32_t index, bool nonPositional, float pan, float pitch, float volume,
                                   SoundManager* manager)
    : manager_(manager),
      index_(index),
      id_(NextId.fetch_add(1)),
      pan_(pan),
      volume_(volume),
      pitch_(pitch),
      isNonPositional_(nonPositional) {
    if (manager->SoundPanMode() == wembric::Sound::PanMode::CustomFormula) {
        sound_.UseCustomPan = wembric::Sound::PanMode::CustomFormula;
    }
    // Applies the base values at once; a positional slot is still at (0, 0) here, and Play2D
    // applies its real position after setting it.
    Update(true);
}

void SoundManagerSlot::Detach() {
    sound_.Free();
    active_ = false;
    manager_ = nullptr;
}

int32_t SoundManagerSlot::PlaybackPosition() const {
    uint32_t milliseconds = 0;
    if (sound_.System().GetPosition(sound_.Channel, milliseconds) != engine::EngineResult::Ok) return 0;
    return static_cast<int32_t>(milliseconds);
}

void SoundManagerSlot::UpdateCoordinates(float x, float y, bool force) {
    if (!IsLive() || (!force && x == x_ && y == y_)) return;
    x_ = x;
    y_ = y;
    Update(false);
    manager_->SoundSlotCoordinatesUpdated.Invoke(manager_, {{id_}, x, y});
}

void SoundManagerSlot::SetLeftRange(float value) {
    if (!IsLive()) return;
    leftRange_ = value;
    // Unforced, because ranges matter only to positional slots and a plain slot's sound is left as
    // is.
    Update(false);
    manager_->SoundSlotLeftRangeChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetRightRange(float value) {
    if (!IsLive()) return;
    rightRange_ = value;
    Update(false);
    manager_->SoundSlotRightRangeChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetBackwardRange(float value) {
    if (!IsLive()) return;
    backwardRange_ = value;
    Update(false);
    manager_->SoundSlotBackwardRangeChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetForwardRange(float value) {
    if (!IsLive()) return;
    forwardRange_ = value;
    Update(false);
    manager_->SoundSlotForwardRangeChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetPan(float value) {
    if (!IsLive()) return;
    pan_ = value;
    // Forced, so that plain slots, which ignore unforced updates, receive the new value too.
    Update(true);
    manager_->SoundSlotPanChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetPitch(float value) {
    if (!IsLive()) return;
    pitch_ = value;
    Update(true);
    manager_->SoundSlotPitchChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetVolume(float value) {
    if (!IsLive()) return;
    volume_ = value;
    Update(true);
    manager_->SoundSlotVolumeChanged.Invoke(manager_, {{id_}, value});
}

void SoundManagerSlot::SetPaused(bool value) {
    if (!IsLive()) return;
    sound_.Paused = value;
    sound_.System().SetPaused(sound_.Channel, value);
    manager_->SoundSlotPauseStatusChanged.Invoke(manager_, {{id_}, value});
}

float SoundManagerSlot::DistanceToListener() const {
    // Measures from the source point, not the range box, so ranges do not widen the manager's
    // MaxDistance check.
    if (isNonPositional_ || !IsLive()) return 0;
    float dx = x_ - manager_->ListenerX();
    float dy = y_ - manager_->ListenerY();
    // Rounded halves to even: a listener at 50.5 counts as 50, at 51.5 as 52.
    return std::nearbyint(std::sqrt(dx * dx + dy * dy));
}

void SoundManagerSlot::Update(bool force) {
    if (!IsLive()) return;
    if (isNonPositional_) {
        if (!force) return;
        sound_.SetPan(pan_);
        sound_.SetPitch(pitch_);
        sound_.SetVolume(volume_);
        return;
    }
    float lx = manager_->ListenerX();
    float ly = manager_->ListenerY();
    // The source is the point of the range box nearest to the listener.
    float sx = lx;
    // Clamps the listener into the box. Example: x 10, left range 2 and right range 3 give a box
    // from 8 to 13; a listener at 5 hears the source at 8, one at 11 hears it at 11.
    if (lx < x_ - leftRange_) sx = x_ - leftRange_;
    if (lx > x_ + rightRange_) sx = x_ + rightRange_;
    float sy = ly;
    if (ly < y_ - backwardRange_) sy = y_ - backwardRange_;
    if (ly > y_ + forwardRange_) sy = y_ + forwardRange_;
    float behind = ignoreBehindPitchDecrease_ ? 0.0f : manager_->BehindPitchDecrease();
    Apply2D(sound_, lx, ly, sx, sy, manager_->PanStep(), manager_->VolumeStep(), behind, pan_, volume_, pitch_);
}

void SoundManagerSlot::Destroy(bool raiseEvent) {
    if (!IsLive()) return;
    // FreeSlot calls Detach, which clears manager_, so the event must use this saved pointer.
    SoundManager* manager = manager_;
    // The manager's place may hold the last reference to this slot: keep it alive to the end.
    auto self = manager->SlotAt(index_);
    manager->FreeSlot(index_);
    if (raiseEvent) manager->SoundSlotDestroyed.Invoke(manager, {id_});
}

void SoundManagerSlot::Apply2D(wembric::Sound& sound, float lx, float ly, float sx, float sy, float panStep,
                               float volumeStep, float behind, float pan, float volume, float pitch) {
    // Each axis lowers volume by its own offset. Example: steps 3 and 5, behind 10, listener (0,
    // 0), source (4, -2), base pan 0 and volume 100: pan becomes 12, volume 70, and pitch drops by
    // 10.
    if (lx > sx) {
        pan -= (lx - sx) * panStep;
        volume -= (lx - sx) * volumeStep;
    }
    if (sx > lx) {
        pan += (sx - lx) * panStep;
        volume -= (sx - lx) * volumeStep;
    }
    if (ly > sy) {  // behind the listener
        // fabs ignores the setting's sign, so a source behind always lowers pitch.
        pitch -= std::fabs(behind);
        volume -= (ly - sy) * volumeStep;
    }
    if (sy > ly) volume -= (sy - ly) * volumeStep;
    sound.SetPan(pan);
    sound.SetVolume(volume);
    sound.SetPitch(pitch);
}

}  // namespace wembric
