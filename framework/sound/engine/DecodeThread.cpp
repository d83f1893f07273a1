#include "framework/sound/engine/DecodeThread.h"

#include <chrono>

namespace wembric::engine {
namespace {

// How often long sounds are looked at when nothing else is to be done: a ring ahead holds more
// than a second of sound, so the reader never catches up.
constexpr std::chrono::milliseconds PollInterval{5};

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

void DecodeThread::Run() {
    std::vector<std::shared_ptr<PcmSource>> work;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            std::erase_if(sources_, [](const std::weak_ptr<PcmSource>& source) {
                std::shared_ptr<PcmSource> alive = source.lock();
                return !alive || alive->Finished();
            });
            wake_.wait(lock, [this] { return stopping_ || !sources_.empty(); });
            if (stopping_) return;
            added_ = false;
            for (const auto& source : sources_) {
                if (auto alive = source.lock()) work.push_back(std::move(alive));
            }
        }
        bool busy = false;
        for (const auto& source : work) busy = source->DecodeAhead() || busy;
        // A source let go of by everyone else ends here, outside the lock.
        work.clear();
        if (busy) continue;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, PollInterval, [this] { return stopping_ || added_; });
    }
}

}  // namespace wembric::engine
