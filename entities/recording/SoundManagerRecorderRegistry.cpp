/*
 * Keeps, in one shared state built on first use, the recorder most recently started and the list
 * of recorders still being advanced. StartRecording puts a new recorder in both places, while
 * StopRecording drops it only from the current slot. Update, called each frame, drives every
 * listed recorder and removes each one once it reports Idle, so a stopped recorder stays owned by
 * the list until it goes Idle.
 */
#include "entities/recording/SoundManagerRecorderRegistry.h"

namespace wembric {

namespace {

struct RegistryState {
    std::shared_ptr<SoundManagerRecorder> Current;
    std::vector<std::shared_ptr<SoundManagerRecorder>> Recorders;
};

// A function-local static is built on its first call, so the state exists before any caller uses
// it, whatever the static initialisation order.
RegistryState& Registry() {
    static RegistryState state;
    return state;
}

}  // namespace

const std::shared_ptr<SoundManagerRecorder>& SoundManagerRecorderRegistry::CurrentRecorder() {
    return Registry().Current;
}

const std::vector<std::shared_ptr<SoundManagerRecorder>>& SoundManagerRecorderRegistry::Recorders() {
    return Registry().Recorders;
}

std::shared_ptr<SoundManagerRecorder> SoundManagerRecorderRegistry::StartRecording(
    const std::string& path, bool firstMarkWithSlots, bool autosave,
    const std::vector<std::shared_ptr<SoundManager>>& managers) {
    auto recorder = std::make_shared<SoundManagerRecorder>(autosave);
    Registry().Current = recorder;
    Registry().Recorders.push_back(recorder);
    for (const auto& manager : managers) recorder->AddSoundManager(manager);
    recorder->Start(path, firstMarkWithSlots);
    return recorder;
}

void SoundManagerRecorderRegistry::StopRecording(int64_t offsetMilliseconds) {
    auto& current = Registry().Current;
    if (current) current->Stop(offsetMilliseconds);
    current.reset();
}

void SoundManagerRecorderRegistry::Update() {
    auto& recorders = Registry().Recorders;
    for (std::size_t index = 0; index < recorders.size();) {
        // Held for the call: the update of an Idle recorder may be its last moment in the list.
        auto recorder = recorders[index];
        recorder->Update();
        if (recorder->State() == SoundManagerRecorderState::Idle) {
            // The index is not advanced after the erase because the next recorder has moved into
            // this slot: with three recorders and the first Idle, the second is updated next at
            // index 0.
            recorders.erase(recorders.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            ++index;
        }
    }
}

void SoundManagerRecorderRegistry::ResetForTests() {
    Registry().Current.reset();
    Registry().Recorders.clear();
}

}  // namespace wembric
