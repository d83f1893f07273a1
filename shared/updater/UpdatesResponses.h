// The answers of the update web service: the snapshot of a package (its newest published version)
// and an opened update session with the difference between the installed files and that version.
// Read-only values; UpdatesJson reads them from the service's JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Version.h"

namespace tarnovia {

// Answer to the snapshot request.
struct SnapshotInfoResponse {
    std::optional<wembric::Version> game_version;

    friend bool operator==(const SnapshotInfoResponse&, const SnapshotInfoResponse&) = default;
};

// What an entry of a difference is; the service may send other numbers, which are kept as they
// are and treated like folders.
enum class DiffItemType : int32_t { Directory = 0, File = 1 };

// One entry of a difference: a path relative to the game folder with "/" as separator.
struct DiffItem {
    DiffItemType Type = DiffItemType::Directory;
    std::string Name;
    // Not used by the program.
    int64_t Size = 0;
    // Base64 of the file's 16-byte MD5 digest; the "=" padding may be left out.
    std::string Hash;

    friend bool operator==(const DiffItem&, const DiffItem&) = default;
};

// The entries to remove, to add (which must not exist yet) and to replace.
struct Diff {
    std::optional<std::vector<DiffItem>> Removed;
    std::optional<std::vector<DiffItem>> Added;
    std::optional<std::vector<DiffItem>> Changed;

    friend bool operator==(const Diff&, const Diff&) = default;
};

// Answer to the session request.
struct CreateSessionResponse {
    std::string Session_Id;
    std::optional<::tarnovia::Diff> Diff;
    // Bytes that all downloads of the session will deliver.
    int64_t total_download_bytes = 0;

    friend bool operator==(const CreateSessionResponse&, const CreateSessionResponse&) = default;
};

}  // namespace tarnovia
