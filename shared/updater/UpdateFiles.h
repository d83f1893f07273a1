// File work of the updater: the random names of downloads and replaced entries, the checks that
// keep every name from the update service inside the game folder, moves that never overwrite,
// and the MD5 verification of downloads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovia {

class UpdateFiles {
public:
    // The folder of everything temporary, removed whole once nothing in it is still needed.
    static constexpr const char* TempFolder = "tmp";
    // Downloads, each under a random name, until they are moved into place.
    static constexpr const char* UpdateFolder = "tmp/update";
    // Installed entries that the update replaces or removes, each under a random name.
    static constexpr const char* TrashFolder = "tmp/update/trash";

    // Removes each of "tmp", "tmp/update" and "tmp/update/trash" that is a symbolic link, as a
    // link: nothing is read, written or removed through one, wherever it points.
    static void RemoveTempFolderLinks();
    // Fails with UnsafeUpdatePathException when "tmp", "tmp/update" or "tmp/update/trash" is a
    // symbolic link.
    static void RequireRealTempFolders();
    // Creates the folder unless it exists as a real folder; fails for anything else in its place,
    // a symbolic link included.
    static void CreateRealFolder(const std::filesystem::path& folder);
    // A fresh file name: 8 random lower-case letters or digits, ".", 3 more.
    static std::string RandomName();
    // Fails with UnsafeUpdatePathException unless the name is a plain relative path of the game
    // folder: "/"-separated segments, none empty, "." or "..", no "\", ":" or control character,
    // not under "tmp", and no existing folder on the way that is a symbolic link.
    static void CheckSafeName(const std::string& name);
    // Renames an entry (file or folder, links not followed); fails when the target exists.
    static void MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // Standard Base64, the "=" padding added when it was left out; invalid text fails.
    static std::vector<uint8_t> DecodeBase64(std::string_view text);
    // Whether the file's MD5 digest equals the expected bytes (same length, same bytes).
    static bool HasMd5(const std::filesystem::path& path, std::span<const uint8_t> expected);
};

}  // namespace tarnovia
