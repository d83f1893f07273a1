/*
 * Replaces a file with POSIX calls. WriteWhole creates a temporary file beside the target with
 * mkostemp and writes every byte through WriteAll. It then sets mode 0644, fsyncs, closes, renames
 * the file over the target and finally fsyncs the folder. A failure up to the rename closes the
 * descriptor if it is still open, unlinks the temporary file and rethrows. Errors surface as
 * std::filesystem::filesystem_error built by Fail from errno.
 */
#include "entities/recording/RecordingFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace wembric {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void WriteAll(int descriptor, std::span<const uint8_t> bytes, const fs::path& path) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes where it stopped and retries
        // on EINTR. A return of 0 fails with EIO so the loop cannot spin.
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) Fail("Cannot write the recording", path, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

// The rename reaches the disk only with its folder.
void SyncFolder(const fs::path& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened the sync is skipped, and errors from fsync are not reported
    // either.
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

void RecordingFileWriter::WriteWhole(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The leading dot hides the file, and the six X's form the mkostemp template, which mkostemp
    // overwrites in place; temporary must therefore be a writable buffer.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) Fail("Cannot create a temporary file beside", path, errno);
    try {
        WriteAll(descriptor, bytes, path);
        if (::fchmod(descriptor, 0644) != 0 || ::fsync(descriptor) != 0) {
            Fail("Cannot flush the recording", path, errno);
        }
        int closed = ::close(descriptor);
        // Cleared before the result is checked, so the catch block does not close the descriptor a
        // second time.
        descriptor = -1;
        if (closed != 0) Fail("Cannot close the recording", path, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("Cannot replace the recording", path, errno);
    } catch (...) {
        if (descriptor >= 0) ::close(descriptor);
        ::unlink(temporary.c_str());
        // Rethrows the original filesystem_error after the temporary file is removed.
        throw;
    }
    // Runs only after a successful rename, so the new content is already in place when the folder
    // is synced.
    SyncFolder(folder);
}

}  // namespace wembric
