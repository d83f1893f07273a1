// The decoded frames of one stream. They are read in one of two ways:
//   - Frames decodes whatever it lacks on the caller's thread: the Null and Offline outputs, which
//     mix on the thread that drives them.
//   - Ready hands out only frames decoded already and never waits: the sound device's thread.
//     PrepareAhead switches a source to this way and decodes its first frames at once; the decoder
//     thread decodes the rest ahead of the reader with DecodeAhead.
// A short sound keeps every frame once decoded (so loops, seeks and other streams over the same
// bytes cost no further decoding); a long one keeps only a window around the read position (read
// by Frames) or a ring of frames ahead of its one reader (read by Ready).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/sound/engine/AheadRing.h"
#include "framework/sound/engine/Decoder.h"

namespace wembric::engine {

class PcmSource {
public:
    // Sounds of at most this many samples (frames times channels) keep all their frames.
    static constexpr int64_t KeepAllSamples = int64_t{1} << 21;
    // The most frames one call of Frames or Ready hands out.
    static constexpr int64_t MaxSpan = 4096;
    // Frames a long sound read ahead keeps decoded before its reader.
    static constexpr int64_t AheadFrames = int64_t{1} << 16;
    // Frames PrepareAhead decodes at once, so a play right after it finds its start decoded.
    static constexpr int64_t FirstFrames = 8192;

    // A source over the bytes, or null when no decoder takes them.
    static std::shared_ptr<PcmSource> Open(SharedBytes bytes);
    // Keeps all frames when the sound has at most `keepAllSamples` samples.
    explicit PcmSource(std::unique_ptr<Decoder> decoder, int64_t keepAllSamples = KeepAllSamples);
    PcmSource(const PcmSource&) = delete;
    PcmSource& operator=(const PcmSource&) = delete;

    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    int64_t Length() const { return length_; }
    bool KeepsAll() const { return keepAll_; }
    // Interleaved frames from `first` on (0 <= first < Length()); `count` asks for up to MaxSpan
    // frames and is cut to the end of the stream. Valid until the next call. Not for a source that
    // reads ahead.
    const float* Frames(int64_t first, int64_t& count);

    // Switches to reading ahead and decodes the first frames; a long sound gets a ring of
    // `aheadFrames` frames (a power of two). Called once, before any Ready.
    void PrepareAhead(int64_t aheadFrames = AheadFrames);
    // The decoder thread: decodes one more chunk ahead; false when there was nothing to do now.
    bool DecodeAhead();
    // True once reading ahead needs no more decoding: a short sound decoded whole.
    bool Finished() const;
    // As Frames, but only frames decoded already: `count` is 0 (and the result null) when the
    // frame at `first` is not decoded yet. Never waits and never allocates.
    const float* Ready(int64_t first, int64_t& count);

    // The mixing thread, after its render number `render`: a voice reads on from `position` at
    // `step` source frames per output frame (32.32 fixed point). Of several voices of one render,
    // the one with the least lead is kept.
    void NoteReader(int64_t position, uint64_t step, uint64_t render);
    // The decoder thread: the render in which a voice last read the source (0: never).
    uint64_t LastRead() const { return readRender_.load(std::memory_order_relaxed); }
    // The decoder thread: output frames its readers can still play from what is decoded, the least
    // over its voices of (frames decoded ahead of the voice) / (its step).
    int64_t LeadFrames() const;

private:
    // Short sounds: decodes into the whole buffer up to `end`; the caller holds decodeLock_.
    void DecodeWholeUntil(int64_t end);
    // Long sounds read by Frames.
    void DecodeWindowUntil(int64_t end);
    void MoveWindowTo(int64_t first);
    int64_t WindowEnd() const { return start_ + static_cast<int64_t>(samples_.size()) / channels_; }
    // Output frames a voice at `position` going `step` can still play from what is decoded (0 for
    // one that waits for frames not decoded yet).
    int64_t LeadOf(int64_t position, uint64_t step) const;
    // Reads `frames` frames from the decoder into `out`; what it cannot deliver reads as silence.
    void ReadDecoder(float* out, int64_t frames);

    std::unique_ptr<Decoder> decoder_;
    int channels_;
    int rate_;
    int64_t length_;
    bool keepAll_;
    bool exhausted_ = false;  // the decoder has nothing more to give; the rest reads as silence
    std::mutex decodeLock_;   // one decoding thread at a time (short sounds and the ring)

    // Short sounds: every frame, decoded from the start up to decoded_.
    std::unique_ptr<float[]> whole_;
    std::atomic<int64_t> decoded_{0};

    // Long sounds read by Frames: frames from start_ on.
    std::vector<float> samples_;
    int64_t start_ = 0;

    // Long sounds read ahead.
    std::unique_ptr<AheadRing> ring_;
    int64_t aheadFrames_ = 0;
    std::vector<float> chunk_;    // frames on their way from the decoder into the ring
    int64_t decoderFrame_ = 0;    // where the decoder reads next

    // The reader with the least lead, as the mixing thread last noted it.
    std::atomic<uint64_t> readRender_{0};
    std::atomic<int64_t> readPosition_{0};
    std::atomic<uint64_t> readStep_{0};
};

}  // namespace wembric::engine
