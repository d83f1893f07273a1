// SaveCoordinator: the one writer of a saved file that both the main thread and a background save
// use. The main thread takes a snapshot (the record's text, cheap to make) and numbers it; the
// write encodes the text (for the game data: encrypts it) and replaces the file atomically.
// Writes of one file run one at a time, and a snapshot older than the last one written is dropped,
// so a background save that finishes late never lands an older state over a newer one.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantorel {

class SaveCoordinator {
public:
    // One numbered state of the record, ready to be written.
    struct Snapshot {
        uint64_t Sequence = 0;
        std::string Text;
    };
    // Turns a snapshot's text into the file's bytes; may run on a worker thread.
    using Encoder = std::function<std::vector<uint8_t>(std::string_view text)>;

    SaveCoordinator(std::filesystem::path path, Encoder encode);
    // Waits for a background write in flight.
    ~SaveCoordinator();
    SaveCoordinator(const SaveCoordinator&) = delete;
    SaveCoordinator& operator=(const SaveCoordinator&) = delete;

    // Numbers a state of the record; later snapshots are newer. Main thread.
    Snapshot Take(std::string text);
    // Encodes and writes the snapshot unless a newer one was written already (then false). Waits
    // for a file write in flight. A failed write throws and leaves the previous file as it was.
    bool Write(const Snapshot& snapshot);
    // Writes the snapshot on a worker thread. A failure ends that write only and is kept for
    // TakeBackgroundFailure. Main thread; waits for an earlier background write first.
    void WriteInBackground(Snapshot snapshot);
    // Returns once no background write is in flight. Main thread.
    void WaitForPendingWrites();
    // The failure of the last background write that failed, once; null when none.
    std::exception_ptr TakeBackgroundFailure();
    // Sequence of the newest snapshot written, 0 before the first.
    uint64_t LastWrittenSequence();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    Encoder encode_;
    uint64_t lastTaken_ = 0;
    std::mutex writeMutex_;
    uint64_t lastWritten_ = 0;
    std::exception_ptr backgroundFailure_;
    std::thread worker_;
};

}  // namespace vantorel
