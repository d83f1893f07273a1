// Shared pieces of the fuzz harnesses: a scratch folder for the files a loader reads by path, the
// sounds a replayed recording may name, and the input seen as bytes or text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wembric::fuzzing {

// The sound names the replay harness provides under its sound folder; the seed recordings play
// these.
inline const std::vector<std::string> ReplaySoundNames{"Menu/Click.ogg", "Menu/Music.ogg", "Ball/Bounce.ogg",
                                                       "Game/Loop.ogg"};

// A fresh temporary folder of this process, made on first use and removed when the process exits
// normally (a crashed run leaves it for inspection).
const std::filesystem::path& ScratchFolder();
// Makes the scratch folder the current directory, for loaders that read relative paths.
void EnterScratchFolder();

// Replaces the file's content, making its folders.
void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

inline std::span<const uint8_t> Bytes(const uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A short quiet Ogg Vorbis sound, made once.
const std::vector<uint8_t>& QuietOgg();

}  // namespace wembric::fuzzing
