#include "framework/sound/engine/DecodeThread.h"

#include <algorithm>
#include <chrono>

namespace wembric::engine {
namespace {

// How often long sounds are looked at when nothing else is to be done: a ring ahead holds more
// than a second of sound, so the reader never catches up.
constexpr std::chrono::milliseconds PollInterval{5};
// How long a pass down the sources in serving order lasts at most before the order is looked at
// anew: short beside what a ring holds, long beside the cost of ordering many sources.
constexpr std::chrono::microseconds PassLength{1000};

}  // namespace

DecodeThread::DecodeThread() : thread_([this] { Run(); }) {}

DecodeThread::~DecodeThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DecodeThread::Add(const std::shared_ptr<PcmSource>& source) {
    {
        std::lock_guard lock(mutex_);
        sources_.push_back(source);
        added_ = true;
    }
    wake_.notify_one();
}

void DecodeThread::ServeOrder(std::vector<std::shared_ptr<PcmSource>>& sources) {
    // The mixing thread moves on meanwhile: each source is looked at once.
    struct Need {
        uint64_t LastRead;
        int64_t Lead;
        std::shared_ptr<PcmSource> Source;
    };
    std::vector<Need> needs;
    needs.reserve(sources.size());
    uint64_t latest = 0;
    for (auto& source : sources) {
        needs.push_back({source->LastRead(), source->LeadFrames(), std::move(source)});
        latest = std::max(latest, needs.back().LastRead);
    }
    auto unread = std::stable_partition(needs.begin(), needs.end(), [latest](const Need& need) {
        return need.LastRead != 0 && need.LastRead + 2 > latest;
    });
    std::stable_sort(needs.begin(), unread, [](const Need& a, const Need& b) { return a.Lead < b.Lead; });
    for (size_t i = 0; i < needs.size(); ++i) sources[i] = std::move(needs[i].Source);
}

bool DecodeThread::Gather(std::vector<std::shared_ptr<PcmSource>>& work) {
    std::unique_lock lock(mutex_);
    std::erase_if(sources_, [](const std::weak_ptr<PcmSource>& source) {
        std::shared_ptr<PcmSource> alive = source.lock();
        return !alive || alive->Finished();
    });
    wake_.wait(lock, [this] { return stopping_ || !sources_.empty(); });
    if (stopping_) return false;
    added_ = false;
    for (const auto& source : sources_) {
        if (auto alive = source.lock()) work.push_back(std::move(alive));
    }
    return true;
}

bool DecodeThread::DecodePass(const std::vector<std::shared_ptr<PcmSource>>& work) {
    auto end = std::chrono::steady_clock::now() + PassLength;
    bool busy = false;
    for (const auto& source : work) {
        busy = source->DecodeAhead() || busy;
        if (busy && std::chrono::steady_clock::now() >= end) break;
    }
    return busy;
}

void DecodeThread::Run() {
    std::vector<std::shared_ptr<PcmSource>> work;
    while (Gather(work)) {
        ServeOrder(work);
        bool busy = DecodePass(work);
        // A source let go of by everyone else ends here, outside the lock.
        work.clear();
        if (busy) continue;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, PollInterval, [this] { return stopping_ || added_; });
    }
}

}  // namespace wembric::engine
