// The install manifest "data/state.dat": the installed game's version and the tree of installed
// folders and files with their sizes and content hashes. The makers' release tooling writes it
// (StateWriter); the program reads it at start-up for its own version and the updater sends it
// whole to the update service.
//
// File layout: a 64-byte header, then one MessagePack State map.
//   0..31   integrity value: SHA-256 of (bytes 32..end, then the integrity constant)
//   32..63  header field: opaque, covered by the integrity value
//   64..    State map {"state_file_version", "game_version", "state_file_path", "objects"}
// Loading checks the integrity value before it reads anything else.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"

namespace tarnovia {

// A manifest whose integrity value does not match its content (or that is too short to have one).
class CorruptedStateException : public wembric::Exception {
public:
    CorruptedStateException() : wembric::Exception("Exception of type 'CorruptedStateException' was thrown.") {}
};

// A manifest that passed the integrity check but whose body cannot be read as a State: truncated
// or malformed MessagePack, a nil body, an integer out of range, a version that does not parse or
// a value of the wrong kind.
WEMBRIC_EXCEPTION(StateFormatException, wembric::Exception);

// One installed folder (type 0) or file (type 1); a folder's children nest in objects.
struct StateObject {
    int32_t type = 0;
    std::optional<std::string> name;
    int32_t size = 0;
    std::optional<std::vector<uint8_t>> hash;
    // The children; an element may be absent (nil in the file).
    std::optional<std::vector<std::optional<StateObject>>> objects;

    friend bool operator==(const StateObject&, const StateObject&) = default;
};

struct State {
    using Bytes = std::vector<uint8_t>;
    using Digest = std::array<uint8_t, 32>;

    // Size of the header before the MessagePack body.
    static constexpr std::size_t HeaderSize = 64;
    // Size of the integrity value, and of the header field after it.
    static constexpr std::size_t ChecksumSize = 32;

    int32_t state_file_version = 0;
    std::optional<wembric::Version> game_version;
    std::optional<std::string> state_file_path;
    std::optional<std::vector<std::optional<StateObject>>> objects;
    // Bytes 0..31 and 32..63 of the file it was loaded from; kept, not read again.
    Digest Checksum{};
    Digest HeaderData{};

    // Reads and verifies a manifest. A missing or unreadable file throws
    // std::filesystem::filesystem_error; a failed integrity check CorruptedStateException; a body
    // that is not a State StateFormatException.
    static State Load(const std::filesystem::path& path);
    // Whether the file's first 32 bytes are the integrity value of the rest of it, compared in
    // constant time.
    static bool Verify(std::span<const uint8_t> file);
    // The integrity value of a file whose bytes from offset 32 on are given.
    static Digest ComputeChecksum(std::span<const uint8_t> fromHeaderField);
    // Reads a MessagePack body (the bytes after the header) as a State, with the reading rules of
    // the manifest: keys in any order, unknown keys skipped, the last of a repeated key kept.
    static State Decode(std::span<const uint8_t> body);

    friend bool operator==(const State&, const State&) = default;
};

}  // namespace tarnovia
