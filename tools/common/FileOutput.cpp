#include "tools/common/FileOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace vantorel::tools {

namespace fs = std::filesystem;

namespace {

void WriteAll(int descriptor, const std::vector<uint8_t>& bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw ToolError("cannot write " + path.string() + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(written);
    }
}

void SyncFolder(const fs::path& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw ToolError("cannot read " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw ToolError("cannot read " + path.string());
    return bytes;
}

void WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    fs::create_directories(folder);
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) throw ToolError("cannot create a file in " + folder.string());
    try {
        WriteAll(descriptor, bytes, path);
        if (::fchmod(descriptor, 0644) != 0 || ::fsync(descriptor) != 0) {
            throw ToolError("cannot write " + path.string() + ": " + std::strerror(errno));
        }
    } catch (...) {
        ::close(descriptor);
        ::unlink(pattern.c_str());
        throw;
    }
    ::close(descriptor);
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        throw ToolError("cannot replace " + path.string() + ": " + std::strerror(errno));
    }
    SyncFolder(folder);
}

}  // namespace vantorel::tools
