/*
 * Implements the fuzz helpers. A scratch folder is made once per process with mkdtemp and deleted
 * at normal exit. WriteFile writes bytes in binary, and a quiet Ogg sound is encoded once and
 * cached.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "framework/sound/engine/OggEncoder.h"

namespace wembric::fuzzing {

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX in the buffer it is given, so the pattern must be mutable. A null
// result throws rather than returning a folder that does not exist.
fs::path MakeScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot make the scratch folder " + pattern);
    return pattern;
}

}  // namespace

const fs::path& ScratchFolder() {
    // The function-local static makes the folder and registers the exit handler exactly once,
    // however many callers ask.
    static const fs::path folder = [] {
        fs::path made = MakeScratchFolder();
        std::atexit([] {
            std::error_code ignored;
            // Moves out of the folder first, since EnterScratchFolder may have made it the current
            // directory. The error_code overloads keep exit cleanup from throwing.
            fs::current_path(fs::temp_directory_path(), ignored);
            fs::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

void EnterScratchFolder() { fs::current_path(ScratchFolder()); }

void WriteFile(const fs::path& path, std::span<const uint8_t> bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Cannot write " + path.string());
}

const std::vector<uint8_t>& QuietOgg() {
    static const std::vector<uint8_t> ogg = [] {
        // 50 ms of a quiet ramp at 48 kHz, mono.
        std::vector<float> samples(2400);
        // 2400 samples at 48000 Hz give 50 ms. i % 96 climbs from 0 to 95/960, about 0.099, and
        // restarts 25 times.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 96) / 960.0f;
        return engine::EncodeOggVorbis(samples, 1, 48000);
    }();
    return ogg;
}

}  // namespace wembric::fuzzing
