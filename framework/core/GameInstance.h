// The single-instance lock. Where the system has no named mutex, a lock file held open in the
// user's runtime folder stands in for it; without one, a file in a folder of the user's own under
// the home folder, where no other account can put anything in the way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "framework/platform/LockFile.h"

namespace wembric {

class GameInstance {
public:
    // Takes the lock of the given name or throws GameInstanceIsAlreadyRunningException (another
    // process holds it) or CouldNotAcquireInstanceMutexException (it cannot be taken at all: its
    // file cannot be opened or locked, is not a regular file or belongs to another account; the
    // message says which, in plain words).
    explicit GameInstance(const std::string& name);

    std::string Name;

    // Renews the lock: succeeds while this process holds it, and takes it again when its file was
    // removed; throws CouldNotAcquireInstanceMutexException when that is impossible.
    void Recheck();
    void Dispose();

    // Where the lock of a name lives: "<runtime folder>/<name>.lock", else in a folder of the
    // user's own, made when the lock is taken, "<cache folder>/<name>/<name>.lock" (the cache
    // folder is XDG_CACHE_HOME or "<home>/.cache"); only a user without a home folder has
    // "<temporary folder>/<name>-<user id>.lock".
    static std::filesystem::path LockPath(const std::string& name);
    // The user's runtime folder (XDG_RUNTIME_DIR), if there is one.
    static std::optional<std::filesystem::path> RuntimeFolder();
    // "the lock file <path> that keeps a second copy of the game from running <reason>".
    static std::string Describe(const std::filesystem::path& path, const std::string& reason);

private:
    platform::LockFile lock_;
};

}  // namespace wembric
