// The decoder thread of the Device output: it decodes the streams that the device's thread reads,
// ahead of it, so the device's thread never decodes. It goes down the sources a chunk each, for a
// millisecond at a time, beginning with the source whose playing voices will run out of decoded
// frames soonest (frames ahead of the voice, divided by its pitch); sources no voice read lately
// come after them, in the order they came.
// Short sounds are decoded whole; long sounds are kept a ring ahead of their reader, looked at
// every few milliseconds while one exists.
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

    // The order in which the sources are served: those read in the last two renders, soonest
    // needed first, then the others in their order.
    static void ServeOrder(std::vector<std::shared_ptr<PcmSource>>& sources);

private:
    void Run();
    // Takes the live sources that still need decoding into `work`; false when stopping.
    bool Gather(std::vector<std::shared_ptr<PcmSource>>& work);
    // Decodes a chunk for each source in turn that has room for one, for a millisecond at most;
    // false when none had.
    static bool DecodePass(const std::vector<std::shared_ptr<PcmSource>>& work);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<PcmSource>> sources_;
    bool added_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace wembric::engine
