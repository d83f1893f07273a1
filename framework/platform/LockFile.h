// An exclusive lock on a file, held while the file stays open: the counterpart of a named system
// mutex on systems that have none. The descriptor is not inherited by child processes.
#pragma once

#include <filesystem>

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
    LockResult Acquire(const std::filesystem::path& path);
    // True while the file at the path is the very file this object holds locked.
    bool StillHeld() const;
    void Release();
    bool IsHeld() const { return descriptor_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

private:
    int descriptor_ = -1;
    std::filesystem::path path_;
};

}  // namespace wembric::platform
