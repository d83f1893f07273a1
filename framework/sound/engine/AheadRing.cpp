// The ring's two sides. Ring positions only grow; a position's place in memory is the position
// modulo the capacity. Each start the consumer asks for opens an epoch: the producer begins it at
// its current write position with the asked frame, and the consumer reads it from there on.
#include "framework/sound/engine/AheadRing.h"

#include <algorithm>
#include <cstring>

namespace wembric::engine {
namespace {

// The longest span handed out at once (the mixer never asks for more).
constexpr uint64_t MaxSpan = 4096;

}  // namespace

AheadRing::AheadRing(int channels, int64_t length, int64_t capacity)
    : channels_(channels),
      length_(length),
      capacity_(static_cast<uint64_t>(capacity)),
      guard_(std::min<uint64_t>(MaxSpan, static_cast<uint64_t>(capacity))),
      samples_(std::make_unique<float[]>((capacity_ + guard_) * static_cast<uint64_t>(channels))) {}

int64_t AheadRing::FrameAt(uint64_t at) const {
    auto length = static_cast<uint64_t>(length_);
    return static_cast<int64_t>((static_cast<uint64_t>(baseFrame_) + (at - base_) % length) % length);
}

const float* AheadRing::Read(int64_t first, int64_t& count) {
    uint32_t produced = producedEpoch_.load(std::memory_order_acquire);
    if (produced != wantEpoch_.load(std::memory_order_relaxed)) {
        count = 0;  // the producer has not begun the start asked for
        return nullptr;
    }
    if (produced != adopted_) {
        adopted_ = produced;
        base_ = epochStart_.load(std::memory_order_relaxed);
        baseFrame_ = epochFrame_.load(std::memory_order_relaxed);
        readAt_ = base_;
        read_.store(readAt_, std::memory_order_release);
    }
    uint64_t written = written_.load(std::memory_order_acquire);
    // How far ahead of the read position (in play order) the wanted frame lies.
    auto ahead = static_cast<uint64_t>(((first - FrameAt(readAt_)) % length_ + length_) % length_);
    if (ahead > capacity_ / 2) {
        // A jump back, or further forward than decoding on would soon reach: start there instead.
        wantFrame_.store(first, std::memory_order_relaxed);
        wantEpoch_.store(produced + 1, std::memory_order_release);
        count = 0;
        return nullptr;
    }
    uint64_t at = readAt_ + ahead;
    readAt_ = std::min(at, written);
    read_.store(readAt_, std::memory_order_release);
    if (at >= written) {
        count = 0;  // not decoded yet; the frames before it are free for the producer meanwhile
        return nullptr;
    }
    count = std::min<int64_t>({count, static_cast<int64_t>(written - at), static_cast<int64_t>(guard_),
                               length_ - first});
    return samples_.get() + (at & (capacity_ - 1)) * static_cast<uint64_t>(channels_);
}

int64_t AheadRing::Room(int64_t& frame) {
    uint32_t want = wantEpoch_.load(std::memory_order_acquire);
    uint64_t written = written_.load(std::memory_order_relaxed);
    if (want != producedEpoch_.load(std::memory_order_relaxed)) {
        // The consumer reads nothing of the old epoch any more: the new one begins right here.
        producerFrame_ = wantFrame_.load(std::memory_order_relaxed);
        epochStart_.store(written, std::memory_order_relaxed);
        epochFrame_.store(producerFrame_, std::memory_order_relaxed);
        producedEpoch_.store(want, std::memory_order_release);
    }
    // A read position from an earlier epoch lies before this epoch's start.
    uint64_t from = std::max(read_.load(std::memory_order_acquire), epochStart_.load(std::memory_order_relaxed));
    frame = producerFrame_;
    return static_cast<int64_t>(capacity_ - (written - from));
}

void AheadRing::Write(const float* frames, int64_t count) {
    uint64_t written = written_.load(std::memory_order_relaxed);
    const auto channels = static_cast<uint64_t>(channels_);
    for (int64_t i = 0; i < count; ++i) {
        uint64_t place = (written + static_cast<uint64_t>(i)) & (capacity_ - 1);
        const float* frame = frames + static_cast<uint64_t>(i) * channels;
        std::memcpy(samples_.get() + place * channels, frame, channels * sizeof(float));
        if (place < guard_) std::memcpy(samples_.get() + (capacity_ + place) * channels, frame, channels * sizeof(float));
    }
    written_.store(written + static_cast<uint64_t>(count), std::memory_order_release);
    producerFrame_ = (producerFrame_ + count) % length_;
}

int64_t AheadRing::Buffered() const {
    if (wantEpoch_.load(std::memory_order_acquire) != producedEpoch_.load(std::memory_order_relaxed)) return 0;
    uint64_t from = std::max(read_.load(std::memory_order_acquire), epochStart_.load(std::memory_order_relaxed));
    return static_cast<int64_t>(written_.load(std::memory_order_relaxed) - from);
}

}  // namespace wembric::engine
