// SoundManagerRecorderRegistry: the recorder that records now and every recorder still recording or
// saving, advanced once per frame on the main thread. A recorder leaves the list once it is Idle
// after its update; the list and the current recorder share its ownership.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entities/recording/SoundManagerRecorder.h"

namespace wembric {

class SoundManagerRecorderRegistry {
public:
    // The recorder started last and not yet stopped through the registry, or null.
    static const std::shared_ptr<SoundManagerRecorder>& CurrentRecorder();
    // Every recorder that has not yet returned to Idle, in the order they were started.
    static const std::vector<std::shared_ptr<SoundManagerRecorder>>& Recorders();

    // A new recorder over these managers (numbers 0, 1, 2... in this order), started into `path`;
    // it becomes the current recorder. A previous current recorder goes on recording on its own.
    static std::shared_ptr<SoundManagerRecorder> StartRecording(
        const std::string& path, bool firstMarkWithSlots, bool autosave,
        const std::vector<std::shared_ptr<SoundManager>>& managers);
    // Stops the current recorder with this offset of its end line; then there is no current one.
    static void StopRecording(int64_t offsetMilliseconds);
    // Each recorder's Update in list order; the ones that are Idle afterwards leave the list.
    static void Update();
    // Tests: forget every recorder (each waits for its running save as it goes).
    static void ResetForTests();
};

}  // namespace wembric
