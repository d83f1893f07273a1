// A ring of the decoded frames of one long sound, kept ahead of its one reader in the order the
// reader plays them: from the frame it last asked for to the end of the sound, then on from the
// start again, so a looping reader goes on without a pause (a reader that stops at the end never
// reads the rest).
//
// One producer (the decoder thread) and one consumer (the mixing thread) share only atomics: the
// consumer reads only frames the producer has published, and the producer writes only over frames
// the consumer has let go of. A reader that jumps (a seek, a restart) asks for a new start; until
// the producer has begun there, the reader gets no frames instead of wrong ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace wembric::engine {

class AheadRing {
public:
    // A ring of `capacity` frames (a power of two) of a sound of `length` frames.
    AheadRing(int channels, int64_t length, int64_t capacity);

    // Consumer. Up to `count` contiguous frames from source frame `first` on (cut to the end of the
    // sound); `count` becomes 0 and the result null while they are not decoded yet. Frames before
    // `first` are given back to the producer. Never waits, never allocates.
    const float* Read(int64_t first, int64_t& count);

    // Producer. The number of frames it may write now; `frame` is the source frame the next written
    // frame must be (a reader that jumped moves it).
    int64_t Room(int64_t& frame);
    // Producer. Appends `count` frames (at most what Room allowed) starting at Room's `frame`.
    void Write(const float* frames, int64_t count);
    // Producer. Frames decoded ahead of the reader's position; 0 while a start it asked for waits.
    int64_t Buffered() const;

private:
    // Source frame of ring position `at` in the epoch that starts at `base` with `baseFrame`.
    int64_t FrameAt(uint64_t at) const;

    const int channels_;
    const int64_t length_;
    const uint64_t capacity_;
    const uint64_t guard_;  // frames mirrored past the end, so a span never wraps
    std::unique_ptr<float[]> samples_;

    // Producer side, published to the consumer.
    std::atomic<uint64_t> written_{0};
    std::atomic<uint32_t> producedEpoch_{0};
    std::atomic<uint64_t> epochStart_{0};  // ring position where the produced epoch begins
    std::atomic<int64_t> epochFrame_{0};   // its source frame
    int64_t producerFrame_ = 0;            // source frame of the next frame to write

    // Consumer side, published to the producer.
    std::atomic<uint64_t> read_{0};
    std::atomic<uint32_t> wantEpoch_{0};
    std::atomic<int64_t> wantFrame_{0};
    uint32_t adopted_ = UINT32_MAX;  // the epoch the consumer reads; none yet
    uint64_t base_ = 0;
    int64_t baseFrame_ = 0;
    uint64_t readAt_ = 0;
};

}  // namespace wembric::engine
