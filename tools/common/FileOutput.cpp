/*
 * Reads whole files into byte vectors and writes byte vectors through AtomicFile, turning failed
 * opens, bad streams and filesystem errors into ToolError with the path in the message.
 */
#include "tools/common/FileOutput.h"

#include <fstream>
#include <iterator>
#include <string>

#include "framework/platform/AtomicFile.h"

namespace vantorel::tools {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw ToolError("cannot read " + path.string());
    // Binary mode with stream iterators reads every byte unchanged, line endings included.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw ToolError("cannot read " + path.string());
    return bytes;
}

void WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
    try {
        // Missing parent folders are created first; a bare file name has no parent and skips this
        // step.
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        wembric::platform::AtomicFile::WriteAllBytes(path, bytes);
    } catch (const fs::filesystem_error& failure) {
        throw ToolError("cannot write " + path.string() + ": " + failure.code().message());
    }
}

}  // namespace vantorel::tools
