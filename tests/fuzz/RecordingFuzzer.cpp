// Recording files as the player screen loads and replays them. The input is a whole recording
// file (a Brotli stream); input that is no Brotli stream is taken as the decompressed text and
// compressed first, so that mutations of the text reach the reader too. A loaded recording is
// replayed on the Offline engine from its first mark to its end on a clock that the playback's own
// sleeps advance, with a pause, a resume, seeks and a volume change asked for on the way.
// A recording that does not load is refused (false, or an exception the screen reports); replay
// never fails. Anything else is a fault.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "entities/recording/RecordingPlayer.h"
#include "framework/sound/Sound.h"

using wembric::RecordingPlayer;

namespace {

// Cycles after which a replay that has not ended is stopped; a finished replay of the seeds takes
// a few hundred.
constexpr int MaxCycles = 4000;
// Cycles over which the clock passes the whole recording.
constexpr int64_t CyclesToEnd = 200;

bool IsBrotliStream(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out(1 << 16);
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::size_t available = size;
    const uint8_t* next = data;
    BrotliDecoderResult result;
    do {
        std::size_t room = out.size();
        uint8_t* write = out.data();
        result = BrotliDecoderDecompressStream(decoder, &available, &next, &room, &write, nullptr);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(decoder);
    return result == BROTLI_DECODER_RESULT_SUCCESS;
}

std::vector<uint8_t> CompressQuickly(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(size) + 16);
    std::size_t written = out.size();
    BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size, data, &written, out.data());
    out.resize(written);
    return out;
}

// The replay's clock and the requests the main thread makes as cycles pass.
struct Replay {
    std::atomic<uint64_t> Nanoseconds{1'000'000'000};
    std::atomic<int> Cycles{0};
    int64_t StepMilliseconds = 3;
};

void Drive(RecordingPlayer& player, Replay& replay) {
    player.Start();
    // Each request once its cycle has passed, in this order.
    int next = 0;
    const int requestAt[] = {20, 40, 60, 80, 100, 120};
    while (player.IsPlaying()) {
        int cycles = replay.Cycles.load();
        if (cycles >= MaxCycles) player.Stop();
        if (next < 6 && cycles >= requestAt[next]) {
            switch (next++) {
                case 0: player.SeekForward(1); break;
                case 1: player.Pause(); break;
                case 2: player.SetVolume(2.0f); break;
                case 3: player.Resume(); break;
                case 4: player.SeekBackward(2); break;
                case 5: player.SetVolume(0.5f); break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wembric::Sound::InitializeSystem(wembric::engine::OutputKind::Offline);
    const auto sounds = wembric::fuzzing::ScratchFolder() / "sounds";
    wembric::Sound::LoadOptions.BasePath = sounds.string();
    wembric::Sound::LoadOptions.Encrypted = false;
    for (const std::string& name : wembric::fuzzing::ReplaySoundNames) {
        wembric::fuzzing::WriteFile(sounds / name, wembric::fuzzing::QuietOgg());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto path = wembric::fuzzing::ScratchFolder() / "fuzzed.wrc";
    if (IsBrotliStream(data, size)) {
        wembric::fuzzing::WriteFile(path, wembric::fuzzing::Bytes(data, size));
    } else {
        wembric::fuzzing::WriteFile(path, CompressQuickly(data, size));
    }
    Replay replay;
    RecordingPlayer player({
        .Now = [&replay] { return replay.Nanoseconds.load(); },
        .Sleep =
            [&replay](int32_t milliseconds) {
                int64_t step = std::max<int64_t>(milliseconds, replay.StepMilliseconds);
                replay.Nanoseconds += static_cast<uint64_t>(step) * 1'000'000;
                ++replay.Cycles;
            },
    });
    try {
        if (!player.Load(path.string())) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    replay.StepMilliseconds = std::max<int64_t>(3, player.EndTime() / CyclesToEnd);
    Drive(player, replay);
    return 0;
}
