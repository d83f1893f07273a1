/*
 * Both tests read the status of the entry itself without following links, and answer false
 * whenever that status cannot be read.
 */
#include "shared/updater/PathHelper.h"

#include <system_error>

namespace tarnovia {

namespace fs = std::filesystem;

bool PathHelper::FileExistsExact(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool PathHelper::DirectoryExistsExact(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

}  // namespace tarnovia
