#include "framework/core/GameInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/platform/Process.h"

namespace wembric {

namespace {

namespace fs = std::filesystem;

// One place for the lock's file; a private one lies in a folder of the user's own that is made
// when the lock is taken there.
struct Place {
    fs::path File;
    bool Private;
};

// Where the lock of a name may live, in the order tried: "<runtime folder>/<name>.lock" when there
// is a runtime folder; "<cache folder>/<name>/<name>.lock" when the user has a home folder or
// names a cache folder; last "<temporary folder>/<name>-<user id>.lock".
std::vector<Place> Places(const std::string& name) {
    std::vector<Place> places;
    const std::string file = name + ".lock";
    if (auto runtime = platform::UserRuntimeFolder()) places.push_back({*runtime / file, false});
    // In a folder every account can write (the temporary folder) another account could put a file
    // under the lock's name and so keep the game from starting: a folder of the user's own comes
    // first.
    if (auto cache = platform::UserCacheFolder()) places.push_back({*cache / name / file, true});
    // A temporary folder that does not exist (TMPDIR naming a folder that is gone) is no place.
    std::error_code missing;
    fs::path temporary = fs::temp_directory_path(missing);
    if (!missing) places.push_back({temporary / (name + "-" + std::to_string(::getuid()) + ".lock"), false});
    return places;
}

// Makes the cache folder when it is missing and the lock's folder in it, each open to this account
// only; an existing lock folder of this account that others may enter is closed to them. Nothing
// above the cache folder is made: a home folder that does not exist stays so, and the place is
// passed over.
void MakePrivateFolder(const fs::path& folder) {
    ::mkdir(folder.parent_path().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    struct stat made {};
    if (::lstat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() &&
        (made.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700);
    }
}

// Takes the lock in the first of its places that can be used. A place whose file cannot be made,
// opened or locked is passed over; a file that another process holds ends the search, since that
// is a running copy of the game. Unless the lock was taken, failure says what stood in the way.
platform::LockResult TakeLock(const std::string& name, platform::LockFile& lock, std::string& failure) {
    std::string reasons;
    for (const Place& place : Places(name)) {
        if (place.Private) MakePrivateFolder(place.File.parent_path());
        switch (lock.Acquire(place.File)) {
            case platform::LockResult::Acquired:
                return platform::LockResult::Acquired;
            case platform::LockResult::HeldElsewhere:
                failure = GameInstance::Describe(place.File, "is held by another process");
                return platform::LockResult::HeldElsewhere;
            case platform::LockResult::Failed:
                reasons += (reasons.empty() ? "" : "; ") + place.File.string() + " " + lock.FailureReason();
                break;
        }
    }
    failure = "no lock file that keeps a second copy of the game from running can be used: " + reasons;
    return platform::LockResult::Failed;
}

}  // namespace

GameInstance::GameInstance(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        throw CouldNotAcquireInstanceMutexException();
    }
    std::string failure;
    switch (TakeLock(name, lock_, failure)) {
        case platform::LockResult::HeldElsewhere:
            throw GameInstanceIsAlreadyRunningException();
        case platform::LockResult::Failed:
            throw CouldNotAcquireInstanceMutexException(failure);
        case platform::LockResult::Acquired:
            break;
    }
    Name = name;
}

void GameInstance::Recheck() {
    if (lock_.StillHeld()) return;
    platform::LockFile renewed;
    std::string failure;
    switch (TakeLock(Name, renewed, failure)) {
        case platform::LockResult::Acquired:
            break;
        case platform::LockResult::HeldElsewhere:
        case platform::LockResult::Failed:
            throw CouldNotAcquireInstanceMutexException(failure);
    }
    lock_ = std::move(renewed);
}

void GameInstance::Dispose() { lock_.Release(); }

std::string GameInstance::Describe(const std::filesystem::path& path, const std::string& reason) {
    return "the lock file " + path.string() + " that keeps a second copy of the game from running " + reason;
}

}  // namespace wembric
