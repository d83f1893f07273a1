// Files of the data builders: whole reads and whole-or-nothing writes, so an interrupted build
// never leaves a half-written file in the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace vantorel::tools {

// A failure whose message is shown to the user as it is.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole file; ToolError when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes the file whole or not at all (wembric::platform::AtomicFile); missing folders are
// created. ToolError when it cannot.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace vantorel::tools
