// Decoders of the stream formats the engine reads: WAV PCM and Ogg Vorbis, mono or stereo. A
// decoder reads the shared file bytes in place and yields interleaved float frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace wembric::engine {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

class Decoder {
public:
    virtual ~Decoder() = default;
    // 1 (mono) or 2 (stereo).
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Frames the file announces; more than 0.
    virtual int64_t Length() const = 0;
    // Reads up to `frames` interleaved frames from the current position; fewer at the end of the
    // data, 0 when no more can be read (the end, or damage that decoding cannot pass).
    virtual int64_t Read(float* out, int64_t frames) = 0;
    // Moves to a frame before Length(); false when the decoder cannot.
    virtual bool Seek(int64_t frame) = 0;
};

// A WAV (RIFF, 8- or 16-bit PCM) decoder, or null when the bytes are not one.
std::unique_ptr<Decoder> OpenWavDecoder(SharedBytes bytes);
// An Ogg Vorbis decoder, or null when the bytes are not one.
std::unique_ptr<Decoder> OpenVorbisDecoder(SharedBytes bytes);
// Whichever of the two decoders the bytes open; null when neither does.
std::unique_ptr<Decoder> OpenDecoder(SharedBytes bytes);

}  // namespace wembric::engine
