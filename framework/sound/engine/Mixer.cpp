/*
 * The mixer applies the commands it is handed to its voice table and renders the voices into
 * interleaved stereo in blocks. It reports ended voices through a ring read by the controlling
 * side, and publishes each voice's position through atomics. A voice is Empty, Playing, or Ended;
 * Ended means it finished but its report did not fit in the ring yet. highest_ bounds every scan
 * to the places up to the last non-empty voice.
 */
#include "framework/sound/engine/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace wembric::engine {
namespace {

// Frames mixed at a time: gain changes ramp across one block.
constexpr int BlockFrames = 256;

}  // namespace

Mixer::Mixer(uint32_t channels, uint32_t groups, uint32_t masterGroup, bool ahead)
    : ahead_(ahead),
      master_(masterGroup),
      voices_(channels),
      groupGains_(groups, 1.0f),
      positions_(std::make_unique<std::atomic<int64_t>[]>(channels)),
      // Each channel place reports at most one end before the controlling side takes it, and at
      // most one more for a channel started in it meanwhile.
      endedRing_(std::bit_ceil(2 * static_cast<size_t>(channels) + 2)) {}

// Set and Seek reach only a voice that is still Playing with the same generation; a voice that
// ended or was replaced ignores them.
Voice* Mixer::Matching(const Command& command) {
    if (command.Index >= voices_.size()) return nullptr;
    Voice& voice = voices_[command.Index];
    return voice.Now == Voice::State::Playing && voice.Generation == command.Generation ? &voice : nullptr;
}

void Mixer::Apply(const Command& command) {
    Carry(command);
    ReportApplied(command.Sequence);
}

void Mixer::Carry(const Command& command) {
    switch (command.Kind) {
        case CommandKind::Start: {
            if (command.Index >= voices_.size()) break;
            Voice& voice = voices_[command.Index];
            // The voice is reset whole, so nothing of the place's earlier channel (position,
            // fraction, state) survives.
            voice = Voice{};
            voice.Now = Voice::State::Playing;
            voice.Generation = command.Generation;
            voice.Source = command.Source;
            voice.Params = command.Params;
            highest_ = std::max(highest_, command.Index + 1);
            // The position is published as 0 at once, so readers see the new channel's start
            // before it is first rendered.
            positions_[command.Index].store(0, std::memory_order_relaxed);
            break;
        }
        case CommandKind::Set:
            if (Voice* voice = Matching(command)) voice->Params = command.Params;
            break;
        case CommandKind::Seek:
            if (Voice* voice = Matching(command)) {
                voice->Position = command.Position;
                voice->Fraction = 0;
                positions_[command.Index].store(command.Position, std::memory_order_relaxed);
            }
            break;
        case CommandKind::Stop:
            // A voice that ended here and was stopped before its end was taken needs no report.
            if (command.Index < voices_.size() && voices_[command.Index].Generation == command.Generation) {
                voices_[command.Index].Now = Voice::State::Empty;
            }
            break;
        case CommandKind::GroupVolume:
            if (command.Index < groupGains_.size()) groupGains_[command.Index] = command.Gain;
            break;
    }
}

// Only the mixing thread writes the ring. It is full when tail minus head equals its size. Each
// entry packs the index in the high 32 bits and the generation in the low 32.
bool Mixer::ReportEnded(uint32_t index) {
    uint64_t tail = endedTail_.load(std::memory_order_relaxed);
    if (tail - endedHead_.load(std::memory_order_acquire) == endedRing_.size()) return false;
    endedRing_[tail & (endedRing_.size() - 1)] = uint64_t{index} << 32 | voices_[index].Generation;
    endedTail_.store(tail + 1, std::memory_order_release);
    return true;
}

void Mixer::MixBlock(float* out, int frames) {
    const float master = groupGains_[master_];
    for (uint32_t index = 0; index < highest_; ++index) {
        Voice& voice = voices_[index];
        if (voice.Now != Voice::State::Playing || voice.Params.Paused) continue;
        // Example: group gain 0.5 and master 0.8 give a scale of 0.4. A voice in the master group
        // uses the master gain alone.
        float scale = voice.Params.Group == master_ ? master : groupGains_[voice.Params.Group] * master;
        if (MixVoice(voice, scale, out, frames, ahead_)) continue;
        voice.Now = Voice::State::Ended;
        // When the ring is full the voice stays Ended, and the next Render retries the report.
        if (ReportEnded(index)) voice.Now = Voice::State::Empty;
    }
}

void Mixer::Render(float* out, size_t frames) {
    for (uint32_t index = 0; index < highest_; ++index) {
        if (voices_[index].Now == Voice::State::Ended && ReportEnded(index)) voices_[index].Now = Voice::State::Empty;
    }
    // The buffer is zeroed first, so frames that no voice writes stay silent.
    std::fill(out, out + 2 * frames, 0.0f);
    // Example: 600 frames are mixed as blocks of 256, 256 and 88.
    for (size_t done = 0; done < frames; done += BlockFrames) {
        MixBlock(out + 2 * done, static_cast<int>(std::min<size_t>(BlockFrames, frames - done)));
    }
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::fmin(1.0f, std::fmax(-1.0f, out[i]));
    for (uint32_t index = 0; index < highest_; ++index) {
        const Voice& voice = voices_[index];
        // Positions are published once per render, after all blocks are mixed.
        if (voice.Now == Voice::State::Playing) positions_[index].store(voice.Position, std::memory_order_relaxed);
    }
    ++renders_;
    if (ahead_) NoteReaders();
    ShrinkScanRange();
}

void Mixer::NoteReaders() {
    for (uint32_t index = 0; index < highest_; ++index) {
        const Voice& voice = voices_[index];
        // Paused voices and voices with a zero step are not noted as readers; renders_ lets the
        // decoder tell which sources were read lately.
        if (voice.Now != Voice::State::Playing || voice.Params.Paused || voice.Params.Step == 0) continue;
        voice.Source->NoteReader(voice.Position, voice.Params.Step, renders_);
    }
}

// Ended voices keep the range open, so the retry at the start of Render still reaches them.
void Mixer::ShrinkScanRange() {
    while (highest_ > 0 && voices_[highest_ - 1].Now == Voice::State::Empty) --highest_;
}

}  // namespace wembric::engine
