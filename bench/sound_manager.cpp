// The per-frame cost of a SoundManager with 100 playing positional slots: the listener moves every
// frame (distance, pan and volume rules for every slot) and every source moves too. Runs on the
// Offline engine output, so only the manager's own work and its engine calls are measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"

namespace {

using namespace wembric;

// A one-second 16-bit mono WAV of constant level.
std::vector<uint8_t> MakeWav() {
    const uint32_t frames = 48000, dataSize = frames * 2;
    std::vector<uint8_t> out;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    text("RIFF"), put(36 + dataSize, 4), text("WAVE"), text("fmt "), put(16, 4), put(1, 2), put(1, 2);
    put(48000, 4), put(96000, 4), put(2, 2), put(16, 2), text("data"), put(dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) put(3000, 2);
    return out;
}

void BM_SoundManagerFrameWith100Slots(benchmark::State& state) {
    Sound::ResetForTests();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    std::string pattern = (std::filesystem::temp_directory_path() / "wembric-bench-XXXXXX").string();
    std::filesystem::path folder = ::mkdtemp(pattern.data());
    std::vector<uint8_t> wav = MakeWav();
    std::ofstream(folder / "loop.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                               static_cast<std::streamsize>(wav.size()));
    Sound::LoadOptions.BasePath = folder.string();

    auto manager = std::make_unique<SoundManager>(100, Sound::PanMode::CustomFormula);
    manager->SetMaxDistance(1000);
    std::vector<std::shared_ptr<SoundManagerSlot>> slots;
    for (int i = 0; i < 100; ++i) slots.push_back(manager->Play2D("loop.wav", i % 20, i / 5, true, 0, 100, 100, 0, false));
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        manager->UpdateListenerPosition(10 + step, 5, false);
        for (auto& slot : slots) slot->UpdateCoordinates(slot->X() + 0.01f, slot->Y(), false);
    }
    manager.reset();
    slots.clear();
    Sound::ResetForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SoundManagerFrameWith100Slots);

}  // namespace

BENCHMARK_MAIN();
