/*
 * Manages a fixed array of shared slot pointers. Play and Play2D count the play, clean finished
 * slots when due, take the lowest empty place, raise their event and load the file, then start the
 * channel inside the manager's channel group. highestSlotIndex_ bounds every scan over places: it
 * rises when a higher place is taken and falls only after cleaning frees the top one. Listener
 * moves re-check each slot against MaxDistance and re-apply its positional values.
 */
#include "framework/sound/SoundManager.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "framework/sound/SoundManagerSlot.h"

namespace wembric {

namespace {

// A new random GUID in its 36-character hyphenated lower-case form.
std::string NewGuid() {
    std::random_device source;
    uint8_t bytes[16];
    for (auto& byte : bytes) byte = static_cast<uint8_t>(source());
    // Sets the version nibble to 4 and, on the next line, the two variant bits to binary 10, as a
    // random version 4 UUID requires.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

// [SECTION] Life

SoundManager::SoundManager(int32_t capacity, Sound::PanMode panMode) {
    if (capacity <= 0) {
        throw std::out_of_range("Capacity can't be less than zero (Parameter 'capacity')\nActual value was " +
                                std::to_string(capacity) + ".");
    }
    slots_.resize(static_cast<std::size_t>(capacity));
    capacity_ = capacity;
    system_ = Sound::FmodSystem();
    // The random suffix gives each manager's channel group a distinct name.
    CreateChannelGroup("SM-" + NewGuid());
    SetSoundPanMode(panMode);
}

SoundManager::~SoundManager() {
    for (auto& slot : slots_) {
        if (slot) slot->Detach();
    }
    ReleaseChannelGroup();
}

void SoundManager::CreateChannelGroup(const std::string& name) { system_->CreateChannelGroup(name, channelGroup_); }

void SoundManager::ReleaseChannelGroup() {
    system_->ReleaseChannelGroup(channelGroup_);
    channelGroup_ = {};
}

// [SECTION] Playing

std::shared_ptr<SoundManagerSlot> SoundManager::Play(const std::string& file, bool looping, float pan, float pitch,
                                                     float volume, int32_t offset) {
    // Counting first lets a due cleaning free places before a free one is searched for.
    CountPlayAndClean();
    int32_t index = GetFreeSlotIndex();
    auto slot = std::make_shared<SoundManagerSlot>(index, true, pan, pitch, volume, this);
    // The slot takes its place before loading, so a load failure leaves it there, inactive, until
    // a cleaning frees it.
    slots_[static_cast<std::size_t>(index)] = slot;
    slot->file_ = file;
    SoundPlayed.Invoke(this, {file, pan, pitch, volume, offset, slot->Id(), looping});
    LoadAndCheck(*slot, file);

    Sound& sound = slot->sound_;
    slot->active_ = true;
    // The channel is unpaused only at the end, after joining the group and seeking.
    sound.Play(looping, true);
    JoinChannelGroup(*slot);
    if (offset > 0) sound.System().SetPosition(sound.Channel, static_cast<uint32_t>(offset));
    sound.Paused = false;
    sound.System().SetPaused(sound.Channel, false);
    return slot;
}

std::shared_ptr<SoundManagerSlot> SoundManager::Play2D(const std::string& file, int32_t x, int32_t y, bool looping,
                                                       float pan, float pitch, float volume, int32_t offset,
                                                       bool ignoreBehindPitchDecrease) {
    CountPlayAndClean();
    // Example: listener at (0, 0) and source at (30, 40) give 50, within the default MaxDistance
    // of 50; a source at (36, 36) gives 50.91, rounded to 51, and is refused.
    double dx = static_cast<double>(x) - listenerX_;
    double dy = static_cast<double>(y) - listenerY_;
    // Rounded halves to even, as every distance of the manager.
    double distance = std::nearbyint(std::sqrt(dx * dx + dy * dy));
    // A MaxDistance of 0 or less disables the check. A refused play takes no place and raises no
    // event, yet it has already been counted.
    if (maxDistance_ > 0 && distance > maxDistance_) return nullptr;

    int32_t index = GetFreeSlotIndex();
    auto slot = std::make_shared<SoundManagerSlot>(index, false, pan, pitch, volume, this);
    slots_[static_cast<std::size_t>(index)] = slot;
    slot->file_ = file;
    SoundPlayed2D.Invoke(this, {file, static_cast<float>(x), static_cast<float>(y), pan, pitch, volume, offset,
                                slot->Id(), looping, ignoreBehindPitchDecrease});
    LoadAndCheck(*slot, file);

    Sound& sound = slot->sound_;
    slot->x_ = static_cast<float>(x);
    slot->y_ = static_cast<float>(y);
    slot->ignoreBehindPitchDecrease_ = ignoreBehindPitchDecrease;
    slot->active_ = true;
    sound.Play(looping, true);
    if (offset > 0) sound.System().SetPosition(sound.Channel, static_cast<uint32_t>(offset));
    // This first application measures from the source point itself, because a new slot's ranges
    // are still zero.
    float behind = ignoreBehindPitchDecrease ? 0.0f : behindPitchDecrease_;
    SoundManagerSlot::Apply2D(sound, listenerX_, listenerY_, slot->x_, slot->y_, panStep_, volumeStep_, behind, pan,
                              volume, pitch);
    JoinChannelGroup(*slot);
    sound.Paused = false;
    sound.System().SetPaused(sound.Channel, false);
    return slot;
}

void SoundManager::LoadAndCheck(SoundManagerSlot& slot, const std::string& file) {
    slot.sound_.Load(file);
    if (slot.sound_.Stream.IsNull()) throw ErrorWhileCreatingSoundSlotException();
}

void SoundManager::JoinChannelGroup(const SoundManagerSlot& slot) {
    if (!channelGroup_.IsNull()) system_->SetChannelGroup(slot.sound_.Channel, channelGroup_);
}

void SoundManager::CountPlayAndClean() {
    playCounter_ += 1;
    // With the default frequency of 3, every third play cleans, and CleanSlots resets the counter;
    // a frequency of 1 or less cleans on every play.
    if (playCounter_ >= slotCleanFreaquency_) CleanSlots();
}

int32_t SoundManager::GetFreeSlotIndex() {
    for (int32_t index = 0; index < capacity_; ++index) {
        if (slots_[static_cast<std::size_t>(index)]) continue;
        // Raising the bound keeps the new slot inside every later scan.
        if (index > highestSlotIndex_) highestSlotIndex_ = index;
        return index;
    }
    throw NoFreeSlotsException();
}

void SoundManager::CleanSlots() {
    playCounter_ = 0;
    bool highestFreed = false;
    for (int32_t index = 0; index <= highestSlotIndex_; ++index) {
        const auto& slot = slots_[static_cast<std::size_t>(index)];
        // Out-of-range and paused slots are kept although their channels are not playing, so they
        // can be resumed or restarted later.
        if (!slot || slot->outOfRange_ || slot->sound_.Paused) continue;
        bool playing = false;
        // playing starts false, so a channel the query cannot report on counts as finished.
        system_->IsPlaying(slot->sound_.Channel, playing);
        if (playing && slot->active_) continue;
        FreeSlot(index);
        if (index == highestSlotIndex_) highestFreed = true;
    }
    // The bound is lowered only when its own place was freed; freeing lower places never changes
    // it.
    if (highestFreed) UpdateHighestSlotIndex();
}

void SoundManager::UpdateHighestSlotIndex() {
    for (int32_t index = highestSlotIndex_; index >= 0; --index) {
        if (slots_[static_cast<std::size_t>(index)]) {
            highestSlotIndex_ = index;
            return;
        }
    }
}

void SoundManager::FreeSlot(int32_t index) {
    // Moving the pointer out empties the place, while the local copy keeps the slot alive through
    // Detach even when the place held the last reference.
    auto slot = std::move(slots_[static_cast<std::size_t>(index)]);
    if (slot) slot->Detach();
}

// [SECTION] Listener and slots

void SoundManager::UpdateListenerPosition(float x, float y, bool force) {
    if (!force && x == listenerX_ && y == listenerY_) return;
    listenerX_ = x;
    listenerY_ = y;
    for (int32_t index = 0; index <= highestSlotIndex_; ++index) {
        if (slots_[static_cast<std::size_t>(index)]) UpdateSlot(index);
    }
    ListenerPositionUpdated.Invoke(this, {x, y});
}

void SoundManager::UpdateSlot(int32_t index) {
    SoundManagerSlot& slot = *slots_[static_cast<std::size_t>(index)];
    Sound& sound = slot.sound_;
    // The range rules run only with a positive MaxDistance and use the distance of the source
    // point alone.
    if (maxDistance_ > 0) {
        if (slot.DistanceToListener() > maxDistance_) {
            if (sound.IsLooping()) {
                sound.Paused = true;
                system_->SetPaused(sound.Channel, true);
                slot.outOfRange_ = true;
            } else {
                // A stopped one-shot keeps its place until a cleaning finds it not playing.
                system_->Stop(sound.Channel);
            }
        }
        // Only a loop flagged earlier restarts, because one paused just above is still beyond
        // MaxDistance. Example: with MaxDistance 50, a loop paused at distance 51 restarts when
        // the listener comes back to 50.
        if (slot.DistanceToListener() <= maxDistance_ && sound.IsLooping() && slot.outOfRange_) {
            // Back in range: the loop starts again from its beginning, still in the manager's group.
            sound.Play(true, true);
            JoinChannelGroup(slot);
            sound.Paused = false;
            system_->SetPaused(sound.Channel, false);
            slot.outOfRange_ = false;
        }
    }
    slot.Update(false);
}

void SoundManager::DestroyAllSlots() {
    for (int32_t index = 0; index <= highestSlotIndex_; ++index) FreeSlot(index);
    AllSlotsDestroyed.Invoke(this);
}

void SoundManager::PauseAllSlots() {
    for (int32_t index = 0; index <= highestSlotIndex_; ++index) {
        if (const auto& slot = slots_[static_cast<std::size_t>(index)]) {
            slot->sound_.Paused = true;
            system_->SetPaused(slot->sound_.Channel, true);
        }
    }
    AllSlotsPaused.Invoke(this);
}

void SoundManager::ResumeAllSlots() {
    for (int32_t index = 0; index <= highestSlotIndex_; ++index) {
        if (const auto& slot = slots_[static_cast<std::size_t>(index)]) {
            // outOfRange_ stays set, so a resumed loop that is back in range is restarted from its
            // beginning by the next listener update.
            slot->sound_.Paused = false;
            system_->SetPaused(slot->sound_.Channel, false);
        }
    }
    AllSlotsResumed.Invoke(this);
}

std::shared_ptr<SoundManagerSlot> SoundManager::FindSlot(int32_t id) const {
    // Scans every place, not just up to the bound, and returns the first slot whose Id matches.
    for (const auto& slot : slots_) {
        if (slot && slot->Id() == id) return slot;
    }
    return nullptr;
}

std::shared_ptr<SoundManagerSlot> SoundManager::SlotAt(int32_t index) const {
    if (index < 0 || index >= capacity_) return nullptr;
    return slots_[static_cast<std::size_t>(index)];
}

// [SECTION] Settings

void SoundManager::SetMaxDistance(float value) {
    if (value == maxDistance_) return;
    maxDistance_ = value;
    MaxDistanceChanged.Invoke(this, {value});
}

void SoundManager::SetPanStep(float value) {
    if (value == panStep_) return;
    panStep_ = value;
    PanStepChanged.Invoke(this, {value});
}

void SoundManager::SetSoundPanMode(Sound::PanMode value) {
    if (value == soundPanMode_) return;
    soundPanMode_ = value;
    SoundPanModeChanged.Invoke(this, {value});
}

void SoundManager::SetVolumeStep(float value) {
    if (value == volumeStep_) return;
    volumeStep_ = value;
    VolumeStepChanged.Invoke(this, {value});
}

void SoundManager::SetBehindPitchDecrease(float value) {
    if (value == behindPitchDecrease_) return;
    behindPitchDecrease_ = value;
    BehindPitchDecreaseChanged.Invoke(this, {value});
}

void SoundManager::SetSlotCleanFreaquency(int32_t value) {
    if (value == slotCleanFreaquency_) return;
    slotCleanFreaquency_ = value;
    SlotCleanFreaquencyChanged.Invoke(this, {value});
}

void SoundManager::SetVolume(float value) {
    if (value == volume_) return;
    volume_ = value;
    // The value is divided by 100, so 50 passes 0.5 to VolumeToGain. The gain is set only on a
    // change, so a manager left at 100 never sets it.
    system_->SetVolume(channelGroup_, Sound::VolumeToGain(value / 100.0f));
    VolumeChanged.Invoke(this, {value});
}

}  // namespace wembric
