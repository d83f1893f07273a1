// Ogg Vorbis encoding of generated or recorded samples, for the data tools that make the game's
// sounds and for tests and benchmarks that need real Ogg streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wembric::engine {

// Encodes interleaved float samples (1 or 2 channels) at the given variable-bitrate quality
// (-0.1 .. 1.0). The output is the same for the same input. Empty when the encoder refuses the
// format (channels other than 1 or 2, a rate it cannot take).
std::vector<uint8_t> EncodeOggVorbis(std::span<const float> samples, int channels, int sampleRate,
                                     float quality = 0.4f);

}  // namespace wembric::engine
