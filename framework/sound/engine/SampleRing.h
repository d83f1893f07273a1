// A single-producer single-consumer ring of interleaved stereo frames: the engine's update writes
// mixed frames, the sound device's thread reads them. The two sides share only two atomic
// counters, so neither ever waits for the other.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wembric::engine {

class SampleRing {
public:
    // Room for at least `frames` frames.
    explicit SampleRing(size_t frames)
        : capacity_(std::bit_ceil(std::max<size_t>(frames, 2))), samples_(2 * capacity_) {}

    // Frames written and not yet read.
    size_t Queued() const {
        return static_cast<size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
    }

    // Producer: appends up to `frames` frames; answers how many fitted.
    size_t Write(const float* in, size_t frames) {
        uint64_t written = written_.load(std::memory_order_relaxed);
        size_t room = capacity_ - static_cast<size_t>(written - read_.load(std::memory_order_acquire));
        size_t count = std::min(frames, room);
        for (size_t i = 0; i < count; ++i) {
            size_t at = 2 * static_cast<size_t>((written + i) & (capacity_ - 1));
            samples_[at] = in[2 * i];
            samples_[at + 1] = in[2 * i + 1];
        }
        written_.store(written + count, std::memory_order_release);
        return count;
    }

    // Consumer: takes up to `frames` frames; answers how many there were.
    size_t Read(float* out, size_t frames) {
        uint64_t read = read_.load(std::memory_order_relaxed);
        size_t available = static_cast<size_t>(written_.load(std::memory_order_acquire) - read);
        size_t count = std::min(frames, available);
        for (size_t i = 0; i < count; ++i) {
            size_t at = 2 * static_cast<size_t>((read + i) & (capacity_ - 1));
            out[2 * i] = samples_[at];
            out[2 * i + 1] = samples_[at + 1];
        }
        read_.store(read + count, std::memory_order_release);
        return count;
    }

private:
    size_t capacity_;
    std::vector<float> samples_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};

}  // namespace wembric::engine
