// The mixing side of the engine: the channels as the mix sees them, changed only by the commands
// the controlling side sends, in the order it sent them, and the reports it sends back (how far
// each channel has got, which channels reached their end, which command it applied last).
//
// The mixer belongs to whichever thread mixes: the sound device's thread for the Device output,
// the thread that drives the Null or Offline output otherwise. It never locks, waits, allocates or
// decodes when it reads ahead; the reports are atomics and a fixed ring that the controlling side
// reads from its own threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sound/engine/Voice.h"

namespace wembric::engine {

enum class CommandKind : uint8_t {
    Start,        // a new channel in place Index: Source from frame 0 with Params
    Set,          // new Params for the channel
    Seek,         // the channel goes on from Position
    Stop,         // the channel ends at once (no report)
    GroupVolume,  // the group in place Index gets Gain
};

struct Command {
    CommandKind Kind = CommandKind::Set;
    uint32_t Index = 0;           // the channel's place, or the group's for GroupVolume
    uint32_t Generation = 0;      // the channel's; a command for a channel that ended here is dropped
    uint64_t Sequence = 0;        // 1, 2, 3... in the order sent
    VoiceParams Params;           // Start, Set
    PcmSource* Source = nullptr;  // Start
    int64_t Position = 0;         // Seek
    float Gain = 1.0f;            // GroupVolume
};

class Mixer {
public:
    // Room for `channels` channel places and `groups` group places; every group starts at gain 1.
    // With `ahead`, voices read only frames decoded already (the device's thread).
    Mixer(uint32_t channels, uint32_t groups, uint32_t masterGroup, bool ahead);

    // Mixing thread: applies the command and reports it as applied.
    void Apply(const Command& command);
    // Mixing thread: applies the command without reporting it (one of a batch).
    void Carry(const Command& command);
    // Mixing thread: reports every command up to `sequence` as applied (after its batch).
    void ReportApplied(uint64_t sequence) { applied_.store(sequence, std::memory_order_release); }
    // Mixing thread: the next `frames` frames of every playing channel into `out` (interleaved
    // stereo, clamped to full scale), then the positions and ends they reached.
    void Render(float* out, size_t frames);

    // Mixing thread: the places the mix looks at; every voice lies below. It shrinks again when the
    // highest voices end.
    uint32_t ScanRange() const { return highest_; }

    // Any thread: the sequence number of the last command applied (0 before the first).
    uint64_t AppliedSequence() const { return applied_.load(std::memory_order_acquire); }
    // Any thread: the source frame the channel in the place has reached, as of its last applied
    // start or seek or its last mixed block.
    int64_t Position(uint32_t index) const { return positions_[index].load(std::memory_order_relaxed); }
    // One thread at a time: calls `ended(index, generation)` for every channel that reached its end
    // since the last call.
    template <typename Ended>
    void TakeEnded(Ended ended) {
        uint64_t head = endedHead_.load(std::memory_order_relaxed);
        uint64_t tail = endedTail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) {
            uint64_t entry = endedRing_[head & (endedRing_.size() - 1)];
            ended(static_cast<uint32_t>(entry >> 32), static_cast<uint32_t>(entry));
        }
        endedHead_.store(head, std::memory_order_release);
    }

private:
    void MixBlock(float* out, int frames);
    // Tells the controlling side that the voice ended; false when the ring is full (tried again
    // at the next render).
    bool ReportEnded(uint32_t index);
    Voice* Matching(const Command& command);
    // Tells each source read ahead how soon its readers need it.
    void NoteReaders();
    // Lowers the scan range below the empty places at its top.
    void ShrinkScanRange();

    const bool ahead_;
    const uint32_t master_;
    std::vector<Voice> voices_;
    std::vector<float> groupGains_;
    uint32_t highest_ = 0;  // places at and above it hold no voice
    uint64_t renders_ = 0;  // Render calls so far

    std::atomic<uint64_t> applied_{0};
    std::unique_ptr<std::atomic<int64_t>[]> positions_;
    std::vector<uint64_t> endedRing_;  // (index << 32 | generation); a power of two long
    std::atomic<uint64_t> endedHead_{0};
    std::atomic<uint64_t> endedTail_{0};
};

}  // namespace wembric::engine
