// The decoder thread of the Device output: it decodes the streams that the device's thread reads,
// ahead of it, so the device's thread never decodes. Short sounds are decoded whole, a chunk of
// each in turn; long sounds are kept a ring ahead of their reader, looked at every few
// milliseconds while one exists.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/sound/engine/PcmSource.h"

namespace wembric::engine {

class DecodeThread {
public:
    DecodeThread();
    // Stops the thread and waits for it.
    ~DecodeThread();
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    // Decodes the source ahead (PrepareAhead has run) for as long as it exists and needs it.
    void Add(const std::shared_ptr<PcmSource>& source);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<PcmSource>> sources_;
    bool added_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace wembric::engine
