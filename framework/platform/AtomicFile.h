// AtomicFile: writes a file whole or not at all. The bytes go to a hidden temporary file in the
// same folder (".<name>.XXXXXX", not inherited by child processes), are flushed to disk, and the
// temporary file is renamed over the target; a failure at any step removes the temporary file and
// leaves the previous content of the target as it was. Every file the program and its tools write
// goes through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace wembric::platform {

class AtomicFile {
public:
    // Replaces the file's content; the folder must exist. Throws std::filesystem::filesystem_error.
    static void WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
    // The text's bytes as they are (UTF-8, no byte-order mark).
    static void WriteAllText(const std::filesystem::path& path, std::string_view text);

    // Removes the temporary files that writes killed before their rename left in the folder: the
    // regular files named ".<name>.XXXXXX" (six letters or digits) whose <name> is one of a file
    // the program writes there, as `writtenHere` tells; nothing else is touched (a player's own
    // ".options.backup" has the same shape), and a missing folder is no error. Only for folders no
    // write of this program is running in.
    static void RemoveLeftovers(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view name)>& writtenHere);
};

}  // namespace wembric::platform
