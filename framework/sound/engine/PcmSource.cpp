// Decoding for the mixer. Frames the decoder cannot deliver (a damaged file that ends before its
// announced length) read as silence, so a stream's length never changes while it plays; samples
// that are not finite read as 0.
#include "framework/sound/engine/PcmSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wembric::engine {
namespace {

constexpr int64_t DecodeChunk = 4096;

}  // namespace

std::shared_ptr<PcmSource> PcmSource::Open(SharedBytes bytes) {
    std::unique_ptr<Decoder> decoder = OpenDecoder(std::move(bytes));
    if (!decoder) return nullptr;
    return std::make_shared<PcmSource>(std::move(decoder));
}

PcmSource::PcmSource(std::unique_ptr<Decoder> decoder, int64_t keepAllSamples)
    : decoder_(std::move(decoder)),
      channels_(decoder_->Channels()),
      rate_(decoder_->Rate()),
      length_(decoder_->Length()),
      keepAll_(length_ * channels_ <= keepAllSamples) {
    if (keepAll_) whole_ = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(length_ * channels_));
}

void PcmSource::ReadDecoder(float* out, int64_t frames) {
    int64_t got = exhausted_ ? 0 : decoder_->Read(out, frames);
    exhausted_ = got < frames;
    std::fill(out + got * channels_, out + frames * channels_, 0.0f);
    std::replace_if(out, out + got * channels_, [](float s) { return !std::isfinite(s); }, 0.0f);
}

// [SECTION] Reading on the caller's thread

const float* PcmSource::Frames(int64_t first, int64_t& count) {
    count = std::min({count, MaxSpan, length_ - first});
    if (keepAll_) {
        if (decoded_.load(std::memory_order_acquire) < first + count) {
            std::lock_guard lock(decodeLock_);
            DecodeWholeUntil(first + count);
        }
        return whole_.get() + first * channels_;
    }
    if (first < start_ || first > WindowEnd()) MoveWindowTo(first);
    if (first + count > WindowEnd()) {
        // Drop what lies before the read position so the window stays small.
        size_t drop = static_cast<size_t>((first - start_) * channels_);
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
        start_ = first;
    }
    DecodeWindowUntil(first + count);
    return samples_.data() + (first - start_) * channels_;
}

void PcmSource::DecodeWholeUntil(int64_t end) {
    int64_t done = decoded_.load(std::memory_order_relaxed);
    end = std::min(end, length_);
    while (done < end) {
        int64_t frames = std::min(std::max(end - done, DecodeChunk), length_ - done);
        ReadDecoder(whole_.get() + done * channels_, frames);
        done += frames;
        decoded_.store(done, std::memory_order_release);
    }
}

void PcmSource::DecodeWindowUntil(int64_t end) {
    while (WindowEnd() < end) {
        int64_t frames = std::min(std::max(end - WindowEnd(), DecodeChunk), length_ - WindowEnd());
        size_t old = samples_.size();
        samples_.resize(old + static_cast<size_t>(frames * channels_));
        ReadDecoder(samples_.data() + old, frames);
    }
}

void PcmSource::MoveWindowTo(int64_t first) {
    samples_.clear();
    start_ = first;
    // A decoder that cannot seek there plays silence from here on.
    exhausted_ = !decoder_->Seek(first);
}

// [SECTION] Reading ahead of the device's thread

void PcmSource::PrepareAhead(int64_t aheadFrames) {
    if (keepAll_) {
        std::lock_guard lock(decodeLock_);
        DecodeWholeUntil(FirstFrames);
        return;
    }
    ring_ = std::make_unique<AheadRing>(channels_, length_, aheadFrames);
    aheadFrames_ = aheadFrames;
    chunk_.resize(static_cast<size_t>(DecodeChunk * channels_));
    for (int64_t primed = 0; primed < std::min(FirstFrames, aheadFrames); primed += DecodeChunk) DecodeAhead();
}

bool PcmSource::DecodeAhead() {
    std::lock_guard lock(decodeLock_);
    if (keepAll_) {
        int64_t done = decoded_.load(std::memory_order_relaxed);
        if (done >= length_) return false;
        DecodeWholeUntil(done + DecodeChunk);
        return true;
    }
    int64_t frame = 0;
    int64_t room = ring_->Room(frame);
    if (room < std::min(DecodeChunk, aheadFrames_ / 4)) return false;
    int64_t frames = std::min({room, DecodeChunk, length_ - frame});
    if (frame != decoderFrame_) exhausted_ = !decoder_->Seek(frame);
    ReadDecoder(chunk_.data(), frames);
    ring_->Write(chunk_.data(), frames);
    decoderFrame_ = frame + frames;
    return true;
}

bool PcmSource::Finished() const { return keepAll_ && decoded_.load(std::memory_order_acquire) >= length_; }

const float* PcmSource::Ready(int64_t first, int64_t& count) {
    if (ring_) return ring_->Read(first, count);
    int64_t done = decoded_.load(std::memory_order_acquire);
    count = std::min({count, MaxSpan, done - first});
    if (count <= 0) {
        count = 0;
        return nullptr;
    }
    return whole_.get() + first * channels_;
}

// [SECTION] What the readers need

void PcmSource::NoteReader(int64_t position, uint64_t step, uint64_t render) {
    // Of several voices in one render, the one that runs out first speaks for the source: a voice
    // that jumped ahead waits for frames that one playing from the start would reach only later.
    if (readRender_.load(std::memory_order_relaxed) == render &&
        LeadOf(readPosition_.load(std::memory_order_relaxed), readStep_.load(std::memory_order_relaxed)) <=
            LeadOf(position, step)) {
        return;
    }
    readPosition_.store(position, std::memory_order_relaxed);
    readStep_.store(step, std::memory_order_relaxed);
    readRender_.store(render, std::memory_order_relaxed);
}

int64_t PcmSource::LeadFrames() const {
    return LeadOf(readPosition_.load(std::memory_order_relaxed), readStep_.load(std::memory_order_relaxed));
}

int64_t PcmSource::LeadOf(int64_t position, uint64_t step) const {
    int64_t ahead = ring_ ? ring_->Buffered() : decoded_.load(std::memory_order_acquire) - position;
    double steps = static_cast<double>(std::max<uint64_t>(step, 1));
    return static_cast<int64_t>(static_cast<double>(std::max<int64_t>(ahead, 0)) * 4294967296.0 / steps);
}

}  // namespace wembric::engine
