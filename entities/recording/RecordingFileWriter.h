// Writes a recording file whole or not at all: the bytes go to a hidden temporary file in the same
// folder (its name does not end in ".wrc", so no listing shows it), are flushed to disk, and the
// temporary file is renamed over the recording. A failure removes the temporary file and leaves
// any earlier version of the recording as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace wembric {

class RecordingFileWriter {
public:
    // Replaces the file's content; the folder must exist. Throws std::filesystem::filesystem_error.
    static void WriteWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes);
};

}  // namespace wembric
