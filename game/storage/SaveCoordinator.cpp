#include "game/storage/SaveCoordinator.h"

#include <utility>

#include "framework/core/Utils.h"
#include "framework/platform/AtomicFile.h"

namespace vantorel {

SaveCoordinator::SaveCoordinator(std::filesystem::path path, Encoder encode)
    : path_(std::move(path)), encode_(std::move(encode)) {}

SaveCoordinator::~SaveCoordinator() { WaitForPendingWrites(); }

SaveCoordinator::Snapshot SaveCoordinator::Take(std::string text) { return {++lastTaken_, std::move(text)}; }

bool SaveCoordinator::Write(const Snapshot& snapshot) {
    // Encoding (the slow part) runs outside the lock, so a main-thread save never waits for a
    // background save's encryption; the order check and the file write are one step.
    std::vector<uint8_t> bytes = encode_(snapshot.Text);
    std::lock_guard lock(writeMutex_);
    if (snapshot.Sequence <= lastWritten_) return false;
    wembric::platform::AtomicFile::WriteAllBytes(path_, bytes);
    lastWritten_ = snapshot.Sequence;
    return true;
}

void SaveCoordinator::WriteInBackground(Snapshot snapshot) {
    WaitForPendingWrites();
    worker_ = wembric::Utils::StartThread([this, snapshot = std::move(snapshot)] {
        try {
            Write(snapshot);
        } catch (...) {
            std::lock_guard lock(writeMutex_);
            backgroundFailure_ = std::current_exception();
        }
    });
}

void SaveCoordinator::WaitForPendingWrites() {
    if (worker_.joinable()) worker_.join();
}

std::exception_ptr SaveCoordinator::TakeBackgroundFailure() {
    std::lock_guard lock(writeMutex_);
    return std::exchange(backgroundFailure_, nullptr);
}

uint64_t SaveCoordinator::LastWrittenSequence() {
    std::lock_guard lock(writeMutex_);
    return lastWritten_;
}

}  // namespace vantorel
