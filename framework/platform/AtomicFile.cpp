/*
 * The file is replaced by writing a temporary sibling, flushing it and renaming it over the
 * target, so the target holds either the old or the new content. The folder is then synced so the
 * rename persists. RemoveLeftovers deletes temporaries that an interrupted write left behind,
 * matching the naming scheme and a caller's test on the target name. Failures are thrown as
 * std::filesystem::filesystem_error carrying errno.
 */
#include "framework/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace wembric::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowError(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void WriteAll(int descriptor, std::span<const uint8_t> bytes, const fs::path& path) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // Short writes continue from where they stopped, EINTR is retried, and a zero count is
        // reported as EIO so the loop cannot spin.
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) ThrowError("Cannot write the file", path, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The target's name when a file name is one this writer gives its temporary files ("." + the
// target's name + "." + the six letters or digits mkostemp puts in place of "XXXXXX"), else "".
std::string_view TemporaryTarget(std::string_view name) {
    constexpr std::size_t Suffix = 6;
    // Example: ".keys.json.Ab12cd" is 17 characters long with '.' at index 10, so it yields
    // "keys.json". Nine characters is the shortest possible name.
    if (name.size() < 3 + Suffix || name.front() != '.' || name[name.size() - Suffix - 1] != '.') return {};
    for (char c : name.substr(name.size() - Suffix)) {
        if (!IsLetterOrDigit(c)) return {};
    }
    return name.substr(1, name.size() - Suffix - 2);
}

// The rename itself reaches the disk only with its folder.
void SyncFolder(const fs::path& folder) {
    // A folder that cannot be opened is skipped, because the rename has already happened.
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

void AtomicFile::WriteAllBytes(const fs::path& path, std::span<const uint8_t> bytes) {
    // A bare file name gets "." as its folder, so the temporary sits beside it.
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp overwrites XXXXXX inside temporary's buffer, so the string then holds the real name
    // used by rename and unlink. It creates the file with mode 0600, and fchmod below widens that
    // to 0644.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) ThrowError("Cannot create a temporary file beside", path, errno);
    try {
        WriteAll(descriptor, bytes, path);
        if (::fchmod(descriptor, 0644) != 0 || ::fsync(descriptor) != 0) {
            ThrowError("Cannot flush the file", path, errno);
        }
        // The descriptor is marked closed before throwing so the handler doesn't close it twice.
        if (::close(descriptor) != 0) {
            descriptor = -1;
            ThrowError("Cannot close the file", path, errno);
        }
        descriptor = -1;
        if (::rename(temporary.c_str(), path.c_str()) != 0) ThrowError("Cannot replace the file", path, errno);
    } catch (...) {
        // Any failure, including a failed rename, closes and deletes the temporary and leaves the
        // target untouched.
        if (descriptor >= 0) ::close(descriptor);
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(folder);
}

void AtomicFile::WriteAllText(const fs::path& path, std::string_view text) {
    // The text's bytes are written as they are, with no conversion.
    WriteAllBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void AtomicFile::RemoveLeftovers(const fs::path& folder, const std::function<bool(std::string_view name)>& writtenHere) {
    std::error_code error;
    // An unreadable folder removes nothing and reports nothing.
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        std::string_view target = TemporaryTarget(name);
        if (target.empty() || !writtenHere(target)) continue;
        // symlink_status doesn't follow links, so only real regular files are removed. A failed
        // status check skips the entry.
        if (!fs::is_regular_file(entry.symlink_status(error))) continue;
        fs::remove(entry.path(), error);
    }
}

}  // namespace wembric::platform
