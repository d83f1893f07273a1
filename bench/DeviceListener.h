// The reading side of the device_stamp writer, shared by the latency measurements: a thread drains
// the named pipe of stamped periods and keeps when sound was handed to the device and where the
// silent gaps were. The listener holds a writing end of the pipe itself, so the pipe neither waits
// for the program under measurement nor ends when that program closes its device.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

class DeviceListener {
public:
    using Clock = std::chrono::steady_clock;
    // A run of silent frames this long in both channels is a gap, not a sample at a zero crossing.
    static constexpr int64_t GapFrames = 16;

    explicit DeviceListener(const std::filesystem::path& pipe)
        : read_(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          write_(::open(pipe.c_str(), O_WRONLY | O_CLOEXEC)),
          thread_([this] { Run(); }) {}

    ~DeviceListener() {
        stop_ = true;
        thread_.join();
        ::close(read_);
        ::close(write_);
    }

    bool Open() const { return read_ >= 0 && write_ >= 0; }
    // Hand-over time of the first period at or after `since` that held a sound; none yet: the epoch.
    Clock::time_point FirstSoundSince(Clock::time_point since) {
        std::lock_guard lock(mutex_);
        auto found = std::lower_bound(sounding_.begin(), sounding_.end(), since);
        return found == sounding_.end() ? Clock::time_point{} : *found;
    }
    // True when nothing but silence has been handed over for `quiet`.
    bool SilentFor(Clock::duration quiet) {
        std::lock_guard lock(mutex_);
        return sounding_.empty() || Clock::now() - sounding_.back() >= quiet;
    }
    int64_t FramesHeard() const { return frames_.load(); }
    // Gap runs and the device periods of `periodFrames` they touched, from the first sounding frame
    // up to frame `to`.
    std::pair<int, int> Gaps(int64_t to, int64_t periodFrames) {
        std::lock_guard lock(mutex_);
        int runs = 0;
        std::set<int64_t> periods;
        for (auto [start, end] : gaps_) {
            if (start < firstSound_ || end > to) continue;
            ++runs;
            for (int64_t p = start / periodFrames; p <= (end - 1) / periodFrames; ++p) periods.insert(p);
        }
        return {runs, static_cast<int>(periods.size())};
    }

private:
    // Reads exactly `size` bytes, looking at the stop flag every 50 ms.
    bool ReadAll(void* data, size_t size) {
        char* at = static_cast<char*>(data);
        while (size > 0) {
            if (stop_) return false;
            pollfd ready{read_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            ssize_t got = ::read(read_, at, size);
            if (got < 0 && errno == EAGAIN) continue;
            if (got <= 0) return false;
            at += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    // Record: uint64 nanoseconds of the steady clock, uint32 byte count, float stereo samples.
    void Run() {
        if (!Open()) return;
        std::vector<float> samples;
        for (;;) {
            uint64_t nanos = 0;
            uint32_t bytes = 0;
            if (!ReadAll(&nanos, sizeof nanos) || !ReadAll(&bytes, sizeof bytes)) return;
            samples.resize(bytes / sizeof(float));
            if (!ReadAll(samples.data(), bytes)) return;
            Take(samples, Clock::time_point(std::chrono::nanoseconds(nanos)));
        }
    }

    void Take(const std::vector<float>& samples, Clock::time_point handedOver) {
        std::lock_guard lock(mutex_);
        bool sounding = false;
        int64_t frame = frames_.load();
        for (size_t i = 0; i + 1 < samples.size(); i += 2, ++frame) {
            if (samples[i] == 0.0f && samples[i + 1] == 0.0f) continue;
            sounding = true;
            if (firstSound_ < 0) firstSound_ = frame;
            if (frame - runStart_ >= GapFrames) gaps_.emplace_back(runStart_, frame);
            runStart_ = frame + 1;
        }
        frames_.store(frame);
        if (sounding) sounding_.push_back(handedOver);
    }

    int read_;
    int write_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> sounding_;
    std::vector<std::pair<int64_t, int64_t>> gaps_;
    int64_t runStart_ = 0;
    int64_t firstSound_ = -1;
    std::atomic<int64_t> frames_{0};
    std::thread thread_;
};
