/*
 * Holds the engine's update and release callbacks under one mutex. Each call copies or takes the
 * callback inside the lock and runs it outside, so a callback that itself calls Set or Release
 * does not block on the non-recursive mutex.
 */
#include "framework/core/AudioEngineLink.h"

#include <mutex>
#include <utility>

namespace wembric {

namespace {
std::mutex linkLock;
std::function<void()> updateEngine;
std::function<void()> releaseEngine;
}  // namespace

void AudioEngineLink::Set(std::function<void()> update, std::function<void()> release) {
    std::lock_guard lock(linkLock);
    updateEngine = std::move(update);
    releaseEngine = std::move(release);
}

void AudioEngineLink::Clear() { Set(nullptr, nullptr); }

bool AudioEngineLink::Exists() {
    std::lock_guard lock(linkLock);
    // Presence is judged by the release callback only.
    return static_cast<bool>(releaseEngine);
}

void AudioEngineLink::Update() {
    std::function<void()> update;
    {
        std::lock_guard lock(linkLock);
        update = updateEngine;
    }
    if (update) update();
}

void AudioEngineLink::Release() {
    std::function<void()> release;
    {
        std::lock_guard lock(linkLock);
        release = std::exchange(releaseEngine, nullptr);
        updateEngine = nullptr;
    }
    if (release) release();
}

}  // namespace wembric
