// On-demand decoding for the mixer. Frames the decoder cannot deliver (a damaged file that ends
// before its announced length) read as silence, so a stream's length never changes while it plays;
// samples that are not finite read as 0.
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
    if (keepAll_) samples_.reserve(static_cast<size_t>(length_ * channels_));
}

const float* PcmSource::Frames(int64_t first, int64_t& count) {
    count = std::min({count, MaxSpan, length_ - first});
    if (!keepAll_ && (first < start_ || first > DecodedEnd())) MoveWindowTo(first);
    if (!keepAll_ && first + count > DecodedEnd()) {
        // Drop what lies before the read position so the window stays small.
        size_t drop = static_cast<size_t>((first - start_) * channels_);
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
        start_ = first;
    }
    DecodeUntil(first + count);
    return samples_.data() + (first - start_) * channels_;
}

void PcmSource::DecodeUntil(int64_t end) {
    while (DecodedEnd() < end) {
        int64_t frames = std::min(std::max(end - DecodedEnd(), DecodeChunk), length_ - DecodedEnd());
        size_t old = samples_.size();
        samples_.resize(old + static_cast<size_t>(frames * channels_));
        float* out = samples_.data() + old;
        int64_t got = exhausted_ ? 0 : decoder_->Read(out, frames);
        exhausted_ = got < frames;
        std::fill(out + got * channels_, out + frames * channels_, 0.0f);
        std::replace_if(out, out + got * channels_, [](float s) { return !std::isfinite(s); }, 0.0f);
    }
}

void PcmSource::MoveWindowTo(int64_t first) {
    samples_.clear();
    start_ = first;
    // A decoder that cannot seek there plays silence from here on.
    exhausted_ = !decoder_->Seek(first);
}

}  // namespace wembric::engine
