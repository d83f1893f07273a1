// An exclusive lock on a file, held while the file stays open: the counterpart of a named system
// mutex on systems that have none. Only a regular file of this process's own account serves: one
// that another account made (in a shared folder anyone could have) is refused. The descriptor is
// not inherited by child processes.
#pragma once

#include <filesystem>
#include <string>

namespace wembric::platform {

enum class LockResult { Acquired, HeldElsewhere, Failed };

class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating it when needed, never through a link) and locks the file without waiting.
    // Failed when the file cannot be opened or locked, is not a regular file or belongs to another
    // account; FailureReason then says why.
    LockResult Acquire(const std::filesystem::path& path);
    // Why the last Acquire failed, in plain words ("belongs to another account", ...).
    const std::string& FailureReason() const { return failure_; }
    // True while the file at the path is the very file this object holds locked.
    bool StillHeld() const;
    void Release();
    bool IsHeld() const { return descriptor_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

private:
    int descriptor_ = -1;
    std::filesystem::path path_;
    std::string failure_;
};

}  // namespace wembric::platform
