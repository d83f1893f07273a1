#include "entities/recording/RecordingFileWriter.h"

#include "framework/platform/AtomicFile.h"

namespace wembric {

void RecordingFileWriter::WriteWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    platform::AtomicFile::WriteAllBytes(path, bytes);
}

}  // namespace wembric
