/*
 * Holds the program's one window system behind a mutex. The SDL one is made on the first request
 * unless a test installed another; SetWindowSystem with null lets the next call make SDL again.
 */
#include "framework/platform/WindowSystem.h"

#include <mutex>

namespace wembric::platform {

namespace {
std::mutex systemLock;
std::shared_ptr<WindowSystem> current;
}  // namespace

WindowSystem& Sdl3() {
    std::lock_guard lock(systemLock);
    if (!current) current = MakeSdlWindowSystem();
    return *current;
}

void SetWindowSystem(std::shared_ptr<WindowSystem> system) {
    std::lock_guard lock(systemLock);
    current = std::move(system);
}

}  // namespace wembric::platform
