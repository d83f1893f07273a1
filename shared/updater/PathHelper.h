// Existence tests for names the update service gives. On Linux the file system spells names as
// they are, so the tests are plain; they look at the entry itself and never follow a symbolic link
// (a link counts as a file, whatever it points at).
#pragma once

#include <filesystem>

namespace tarnovia {

class PathHelper {
public:
    // Whether a file (anything but a folder) exists under exactly this name.
    static bool FileExistsExact(const std::filesystem::path& path);
    // Whether a folder (not a link to one) exists under exactly this name.
    static bool DirectoryExistsExact(const std::filesystem::path& path);
};

}  // namespace tarnovia
