#include "framework/platform/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace wembric::platform {

namespace {

// What keeps a file from serving as this account's lock, or "" when nothing does.
std::string Unfit(const struct stat& file) {
    if (!S_ISREG(file.st_mode)) return "is not a regular file";
    if (file.st_uid != ::geteuid()) return "belongs to another account";
    return "";
}

// Why the file could not be opened: what lies at the path when that is the cause, else the error.
std::string OpenFailure(const std::filesystem::path& path, int error) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        std::string unfit = Unfit(named);
        if (!unfit.empty()) return unfit;
    }
    return std::string("cannot be opened: ") + std::strerror(error);
}

}  // namespace

LockFile::~LockFile() { Release(); }

LockFile::LockFile(LockFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      failure_(std::move(other.failure_)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        Release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        failure_ = std::move(other.failure_);
    }
    return *this;
}

LockResult LockFile::Acquire(const std::filesystem::path& path) {
    Release();
    failure_.clear();
    // A link in place of the file is not followed: in a shared folder it could name anyone's file.
    // Nothing but a regular file is waited on while it opens.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        failure_ = OpenFailure(path, errno);
        return LockResult::Failed;
    }
    // What was opened is checked, not the name, which another account could change meanwhile: a
    // file that account made and holds would otherwise pass for a running game of this one.
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        failure_ = std::string("cannot be examined: ") + std::strerror(errno);
    } else {
        failure_ = Unfit(opened);
    }
    if (!failure_.empty()) {
        ::close(descriptor);
        return LockResult::Failed;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) return LockResult::HeldElsewhere;
        failure_ = std::string("cannot be locked: ") + std::strerror(error);
        return LockResult::Failed;
    }
    descriptor_ = descriptor;
    path_ = path;
    return LockResult::Acquired;
}

bool LockFile::StillHeld() const {
    if (descriptor_ < 0) return false;
    struct stat held {};
    struct stat named {};
    if (::fstat(descriptor_, &held) != 0 || ::stat(path_.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void LockFile::Release() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

}  // namespace wembric::platform
