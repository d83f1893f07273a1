#include "framework/core/GameInstance.h"

#include <unistd.h>

#include <string>

#include "framework/core/Exceptions.h"
#include "framework/platform/Process.h"

namespace wembric {

std::filesystem::path GameInstance::LockPath(const std::string& name) {
    auto folder = platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder && !folder->empty()) return std::filesystem::path(*folder) / (name + ".lock");
    // The temporary folder is shared by every user: each has a lock of their own there.
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getuid()) + ".lock");
}

GameInstance::GameInstance(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        throw CouldNotAcquireInstanceMutexException();
    }
    switch (lock_.Acquire(LockPath(name))) {
        case platform::LockResult::HeldElsewhere:
            throw GameInstanceIsAlreadyRunningException();
        case platform::LockResult::Failed:
            throw CouldNotAcquireInstanceMutexException(Describe(LockPath(name), lock_.FailureReason()));
        case platform::LockResult::Acquired:
            break;
    }
    Name = name;
}

void GameInstance::Recheck() {
    if (lock_.StillHeld()) return;
    platform::LockFile renewed;
    switch (renewed.Acquire(LockPath(Name))) {
        case platform::LockResult::Acquired:
            break;
        case platform::LockResult::HeldElsewhere:
            throw CouldNotAcquireInstanceMutexException(Describe(LockPath(Name), "is held by another process"));
        case platform::LockResult::Failed:
            throw CouldNotAcquireInstanceMutexException(Describe(LockPath(Name), renewed.FailureReason()));
    }
    lock_ = std::move(renewed);
}

void GameInstance::Dispose() { lock_.Release(); }

std::string GameInstance::Describe(const std::filesystem::path& path, const std::string& reason) {
    return "the lock file " + path.string() + " that keeps a second copy of the game from running " + reason;
}

}  // namespace wembric
