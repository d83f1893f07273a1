/*
 * Makes file moves and folder creations fail on request while every other call reaches the kernel.
 * Tests arm a FileFault per exact path string in one of two mutex-guarded tables. The exported
 * renameat2 and mkdir take a matching entry out of its table and apply it. After that, the same
 * path behaves normally again.
 */
#include "FileFaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace tarnovia::testing {
namespace {

struct Armed {
    std::mutex Lock;
    std::map<std::string, FileFault> Moves;
    std::map<std::string, FileFault> Folders;
};

Armed& Faults() {
    static Armed faults;
    return faults;
}

// The fault armed for `path` in `table`, taken out so it strikes once.
bool Take(std::map<std::string, FileFault>& table, const char* path, FileFault& fault) {
    std::lock_guard lock(Faults().Lock);
    auto found = table.find(path);
    if (found == table.end()) return false;
    fault = found->second;
    table.erase(found);
    return true;
}

// Applies a fault around the real call.
template <typename Call>
int WithFault(FileFault fault, Call call) {
    // Refuse returns before the real call, so nothing on disk changes.
    if (fault == FileFault::Refuse) {
        errno = EACCES;
        return -1;
    }
    // If the real call itself fails, its own errno stays and no fault is added.
    if (call() != 0) return -1;
    // The entry now exists on disk, but the caller is told EIO.
    errno = EIO;
    return -1;
}

}  // namespace

void FailMoveOnto(const std::string& target, FileFault fault) {
    std::lock_guard lock(Faults().Lock);
    Faults().Moves[target] = fault;
}

void FailFolderCreation(const std::string& path, FileFault fault) {
    std::lock_guard lock(Faults().Lock);
    Faults().Folders[path] = fault;
}

void ClearFileFaults() {
    std::lock_guard lock(Faults().Lock);
    Faults().Moves.clear();
    Faults().Folders.clear();
}

}  // namespace tarnovia::testing

using tarnovia::testing::FileFault;

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    // Going through the raw syscall number keeps the call from reaching this same renameat2
    // definition again.
    auto call = [&] { return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags)); };
    FileFault fault;
    // Moves are matched on the destination path, as the exact string passed. A different spelling
    // of the same file, such as a leading "./", finds no fault.
    if (tarnovia::testing::Take(tarnovia::testing::Faults().Moves, to, fault)) {
        return tarnovia::testing::WithFault(fault, call);
    }
    return call();
}

extern "C" int mkdir(const char* path, mode_t mode) {
    // mkdirat with AT_FDCWD resolves a relative path from the current folder, the same way mkdir
    // does.
    auto call = [&] { return static_cast<int>(::syscall(SYS_mkdirat, AT_FDCWD, path, mode)); };
    FileFault fault;
    if (tarnovia::testing::Take(tarnovia::testing::Faults().Folders, path, fault)) {
        return tarnovia::testing::WithFault(fault, call);
    }
    return call();
}
