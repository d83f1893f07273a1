// The single-instance lock. Where the system has no named mutex, a lock file held open stands in
// for it, taken from the first place that can be used: the user's runtime folder; a folder of the
// user's own under the cache folder, where no other account can put anything in the way; the
// shared temporary folder. Two copies of the game started by one account in one environment look
// in the same places in the same order, so they meet at the same file.
#pragma once

#include <filesystem>
#include <string>

#include "framework/platform/LockFile.h"

namespace wembric {

class GameInstance {
public:
    // Takes the lock of the given name or throws GameInstanceIsAlreadyRunningException (another
    // process holds it) or CouldNotAcquireInstanceMutexException (no place can hold it: in each,
    // its file cannot be made, opened or locked, is not a regular file or belongs to another
    // account; the message names each place and says why, in plain words).
    explicit GameInstance(const std::string& name);

    std::string Name;

    // Renews the lock: succeeds while this process holds it, and takes it again, from the first
    // place that can be used, when its file was removed; throws CouldNotAcquireInstanceMutexException
    // when that is impossible.
    void Recheck();
    void Dispose();
    // The file this instance holds locked.
    const std::filesystem::path& Path() const { return lock_.Path(); }

    // "the lock file <path> that keeps a second copy of the game from running <reason>".
    static std::string Describe(const std::filesystem::path& path, const std::string& reason);

private:
    platform::LockFile lock_;
};

}  // namespace wembric
