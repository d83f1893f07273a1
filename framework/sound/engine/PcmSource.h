// The decoded frames of one stream, decoded on demand while channels read them. A short sound
// keeps every frame once decoded (so loops, seeks and other streams over the same bytes cost no
// further decoding); a long one keeps only a window around the read position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sound/engine/Decoder.h"

namespace wembric::engine {

class PcmSource {
public:
    // Sounds of at most this many samples (frames times channels) keep all their frames.
    static constexpr int64_t KeepAllSamples = int64_t{1} << 21;
    // The most frames one call of Frames hands out.
    static constexpr int64_t MaxSpan = 4096;

    // A source over the bytes, or null when no decoder takes them.
    static std::shared_ptr<PcmSource> Open(SharedBytes bytes);
    // Keeps all frames when the sound has at most `keepAllSamples` samples.
    explicit PcmSource(std::unique_ptr<Decoder> decoder, int64_t keepAllSamples = KeepAllSamples);

    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    int64_t Length() const { return length_; }
    bool KeepsAll() const { return keepAll_; }
    // Interleaved frames from `first` on (0 <= first < Length()); `count` asks for up to MaxSpan
    // frames and is cut to the end of the stream. Valid until the next call.
    const float* Frames(int64_t first, int64_t& count);

private:
    void DecodeUntil(int64_t end);
    void MoveWindowTo(int64_t first);
    int64_t DecodedEnd() const { return start_ + static_cast<int64_t>(samples_.size()) / channels_; }

    std::unique_ptr<Decoder> decoder_;
    int channels_;
    int rate_;
    int64_t length_;
    bool keepAll_;
    std::vector<float> samples_;  // frames from start_ on
    int64_t start_ = 0;
    bool exhausted_ = false;  // the decoder has nothing more to give; the rest reads as silence
};

}  // namespace wembric::engine
