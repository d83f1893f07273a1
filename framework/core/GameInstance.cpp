#include "framework/core/GameInstance.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/platform/Process.h"

namespace wembric {

namespace {

namespace fs = std::filesystem;

// The user's cache folder: XDG_CACHE_HOME when it names one, else ".cache" in the home folder
// (HOME, else the account's entry); nothing when the user has no home folder.
std::optional<fs::path> CacheFolder() {
    auto cache = platform::GetEnvironmentVariable("XDG_CACHE_HOME");
    if (cache && fs::path(*cache).is_absolute()) return fs::path(*cache);
    auto home = platform::GetEnvironmentVariable("HOME");
    if (home && fs::path(*home).is_absolute()) return fs::path(*home) / ".cache";
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && fs::path(found->pw_dir).is_absolute()) {
        return fs::path(found->pw_dir) / ".cache";
    }
    return std::nullopt;
}

// Makes the folder and the missing folders above it, each open to this account only. An existing
// folder of this account that others may enter is closed to them.
void MakePrivateFolder(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path step = folder; !step.empty() && !fs::exists(step); step = step.parent_path()) {
        missing.push_back(step);
        if (step == step.parent_path()) break;
    }
    for (auto step = missing.rbegin(); step != missing.rend(); ++step) ::mkdir(step->c_str(), 0700);
    struct stat made {};
    if (::lstat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() &&
        (made.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700);
    }
}

// Where the lock is taken from: the runtime folder is the user's alone; in the private folder
// that stands in for it, the folder is made first.
fs::path PreparedLockPath(const std::string& name) {
    fs::path path = GameInstance::LockPath(name);
    if (!GameInstance::RuntimeFolder()) MakePrivateFolder(path.parent_path());
    return path;
}

}  // namespace

std::optional<fs::path> GameInstance::RuntimeFolder() {
    auto folder = platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder && !folder->empty()) return fs::path(*folder);
    return std::nullopt;
}

fs::path GameInstance::LockPath(const std::string& name) {
    if (auto runtime = RuntimeFolder()) return *runtime / (name + ".lock");
    // Without a runtime folder, a folder of the user's own: in a folder every account can write
    // (the temporary folder) another account could put a file under the lock's name and so keep
    // the game from starting.
    if (auto cache = CacheFolder()) return *cache / name / (name + ".lock");
    // A user without a home folder has only the shared temporary folder left.
    return fs::temp_directory_path() / (name + "-" + std::to_string(::getuid()) + ".lock");
}

GameInstance::GameInstance(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        throw CouldNotAcquireInstanceMutexException();
    }
    switch (lock_.Acquire(PreparedLockPath(name))) {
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
    switch (renewed.Acquire(PreparedLockPath(Name))) {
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
