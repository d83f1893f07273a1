// The install manifest of a program folder: the game version and the tree of the named top-level
// folders and files, every folder with its children sorted by name, every file with its size and
// the MD5 digest of its content (the digest the update service and the updater compare). The
// manifest does not describe itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/Version.h"
#include "shared/manifest/State.h"

namespace vantorel::tools {

// Where the manifest lies inside the program folder.
inline constexpr const char* ManifestPath = "data/state.dat";
// The manifest format these tools write.
inline constexpr int32_t ManifestFormatVersion = 1;
// Object types of the tree.
inline constexpr int32_t DirectoryObject = 0;
inline constexpr int32_t FileObject = 1;

// The manifest of `root` covering the named entries (folders or files directly in it). A missing
// entry, a file over 2 GiB or an unreadable file throws ToolError.
tarnovia::State BuildManifest(const std::filesystem::path& root, const std::vector<std::string>& entries,
                              const wembric::Version& version);

// Builds the manifest and writes it to root/data/state.dat, whole or not at all.
void WriteManifest(const std::filesystem::path& root, const std::vector<std::string>& entries,
                   const wembric::Version& version);

}  // namespace vantorel::tools
