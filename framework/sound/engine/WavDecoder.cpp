// WAV decoding: a RIFF/WAVE file's "fmt " and "data" chunks, 8-bit unsigned or 16-bit signed PCM.
// The fixtures of tests and tools use it; every size read from the file is checked against the
// bytes that are really there, and a data chunk cut short by the end of the file is read as far as
// it goes.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "framework/sound/engine/Decoder.h"

namespace wembric::engine {
namespace {

// The WAVE format tag of integer PCM; any other tag is rejected.
constexpr uint16_t PcmFormat = 1;
// The highest rate accepted, which also keeps the cast to int in ReadFormat in range.
constexpr uint32_t MaxRate = 384000;

// RIFF fields are little-endian.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct WavLayout {
    int Channels = 0;
    int Rate = 0;
    int BytesPerSample = 0;
    size_t DataOffset = 0;
    int64_t Frames = 0;
};

// Reads the first 16 bytes of the fmt body: format at 0, channels at 2, rate at 4, block align at
// 12, bits at 14. A longer body is accepted and its extra bytes are ignored.
bool ReadFormat(const uint8_t* chunk, uint32_t size, WavLayout& layout) {
    if (size < 16) return false;
    uint16_t format = ReadU16(chunk);
    uint16_t channels = ReadU16(chunk + 2);
    uint32_t rate = ReadU32(chunk + 4);
    uint16_t blockAlign = ReadU16(chunk + 12);
    uint16_t bits = ReadU16(chunk + 14);
    if (format != PcmFormat || channels < 1 || channels > 2 || rate == 0 || rate > MaxRate) return false;
    if (bits != 8 && bits != 16) return false;
    // Block align must equal one frame's bytes; stereo 16-bit gives 2 * 16 / 8 = 4.
    if (blockAlign != channels * bits / 8) return false;
    layout.Channels = channels;
    layout.Rate = static_cast<int>(rate);
    layout.BytesPerSample = bits / 8;
    return true;
}

// Walks the chunks after the 12-byte RIFF header until data is found, skipping unknown chunks. A
// fmt chunk must come before the data chunk.
std::optional<WavLayout> Parse(const std::vector<uint8_t>& bytes) {
    const uint8_t* data = bytes.data();
    size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    WavLayout layout;
    bool haveFormat = false;
    size_t offset = 12;
    // size - offset cannot underflow, because offset is checked against size after each step.
    while (size - offset >= 8) {
        std::string_view id(reinterpret_cast<const char*>(data + offset), 4);
        uint32_t chunkSize = ReadU32(data + offset + 4);
        size_t body = offset + 8;
        // The part of the chunk body that is really in the file. Only data may be shorter than its
        // declared size.
        size_t available = std::min<size_t>(chunkSize, size - body);
        if (id == "fmt ") {
            if (available < chunkSize || !ReadFormat(data + body, chunkSize, layout)) return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return std::nullopt;
            layout.DataOffset = body;
            // A partial last frame is dropped: 10 bytes of stereo 16-bit data give 10 / 4 = 2
            // frames.
            layout.Frames = static_cast<int64_t>(available / (layout.Channels * layout.BytesPerSample));
            if (layout.Frames == 0) return std::nullopt;
            return layout;
        }
        if (available < chunkSize) return std::nullopt;
        // Chunk bodies are padded to an even length, so a 7-byte chunk takes 8 bytes.
        offset = body + chunkSize + (chunkSize & 1);
        if (offset > size) return std::nullopt;
    }
    return std::nullopt;
}

class WavDecoder final : public Decoder {
public:
    WavDecoder(SharedBytes bytes, const WavLayout& layout) : bytes_(std::move(bytes)), layout_(layout) {}

    int Channels() const override { return layout_.Channels; }
    int Rate() const override { return layout_.Rate; }
    int64_t Length() const override { return layout_.Frames; }

    int64_t Read(float* out, int64_t frames) override {
        // Reading is clamped at the end; once there, count is 0 and nothing is written.
        int64_t count = std::min(frames, layout_.Frames - position_);
        int64_t samples = count * layout_.Channels;
        const uint8_t* in = bytes_->data() + layout_.DataOffset +
                            static_cast<size_t>(position_ * layout_.Channels * layout_.BytesPerSample);
        if (layout_.BytesPerSample == 1) {
            // 8-bit samples are unsigned around 128: 0 maps to -1 and 255 to about 0.992.
            for (int64_t i = 0; i < samples; ++i) out[i] = (static_cast<float>(in[i]) - 128.0f) / 128.0f;
        } else {
            for (int64_t i = 0; i < samples; ++i) {
                // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
                out[i] = static_cast<float>(static_cast<int16_t>(ReadU16(in + 2 * i))) / 32768.0f;
            }
        }
        position_ += count;
        return count;
    }

    bool Seek(int64_t frame) override {
        // A frame equal to Frames is refused, so the end itself cannot be a seek target.
        if (frame < 0 || frame >= layout_.Frames) return false;
        position_ = frame;
        return true;
    }

private:
    SharedBytes bytes_;
    WavLayout layout_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenWavDecoder(SharedBytes bytes) {
    if (!bytes) return nullptr;
    std::optional<WavLayout> layout = Parse(*bytes);
    if (!layout) return nullptr;
    return std::make_unique<WavDecoder>(std::move(bytes), *layout);
}

std::unique_ptr<Decoder> OpenDecoder(SharedBytes bytes) {
    // WAV gets a copy of the shared pointer, so the bytes still reach the Vorbis decoder when the
    // WAV parse fails.
    if (auto wav = OpenWavDecoder(bytes)) return wav;
    return OpenVorbisDecoder(std::move(bytes));
}

}  // namespace wembric::engine
