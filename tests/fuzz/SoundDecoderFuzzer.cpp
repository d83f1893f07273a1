// The engine's decoders over the bytes of a sound file after decryption: opened as WAV and as Ogg
// Vorbis, read to the end in chunks of odd sizes, moved back and read again, as a playing channel
// with a start offset and a loop does. Bytes that are not a sound give no decoder; anything else is
// a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sound/engine/Decoder.h"

using namespace wembric::engine;

namespace {

// Frames read at most from one decoder: a few seconds, enough to pass every kind of page.
constexpr int64_t MaxFrames = 1 << 20;
// Frames of the largest read; reads take every size from 1 to this, in a scattered order.
constexpr int64_t MaxChunk = 1031;

void ReadSome(Decoder& decoder, int64_t limit) {
    std::vector<float> buffer(static_cast<std::size_t>(2 * MaxChunk));
    for (int64_t total = 0, chunk = 1; total < limit; chunk = (chunk + 97) % MaxChunk + 1) {
        int64_t read = decoder.Read(buffer.data(), chunk);
        if (read <= 0) return;
        total += read;
    }
}

void Exercise(std::unique_ptr<Decoder> decoder) {
    if (!decoder) return;
    decoder->Channels();
    decoder->Rate();
    const int64_t length = decoder->Length();
    ReadSome(*decoder, MaxFrames);
    for (int64_t frame : {length / 2, length - 1, int64_t{0}}) {
        if (decoder->Seek(frame)) ReadSome(*decoder, 4096);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    Exercise(OpenWavDecoder(bytes));
    Exercise(OpenVorbisDecoder(bytes));
    return 0;
}
