// File system faults on demand for the updater's tests. This test program defines renameat2 and
// mkdir itself, so every move and folder creation of the code under test passes through here; a
// test arms a fault for one path and the next call that reaches it fails as a disk or a crash
// would make it fail. Unarmed calls go straight to the kernel.
#pragma once

#include <string>

namespace tarnovia::testing {

enum class FileFault {
    // The entry is moved or created, and yet the call reports EIO: what the code under test knows
    // afterwards is what it would know had the process died right after the call.
    SucceedThenFail,
    // Nothing happens and the call reports EACCES.
    Refuse,
};

// The next move onto `target` meets the fault.
void FailMoveOnto(const std::string& target, FileFault fault);
// The next creation of the folder `path` meets the fault.
void FailFolderCreation(const std::string& path, FileFault fault);
// Disarms every fault not yet met.
void ClearFileFaults();

}  // namespace tarnovia::testing
