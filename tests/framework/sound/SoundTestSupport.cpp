/*
 * Builds the fixtures the sound tests run on. MakeWav assembles a 16-bit PCM WAV in memory with a
 * 44-byte header and one constant sample value. SoundFolderTest gives each test a reset Sound
 * state on the Offline engine and a fresh temporary folder that Sound loads from with encryption
 * on. WriteSound encrypts MakeWav output under the file's own name and passes it to WriteRaw.
 * Render and Peak advance the Offline output by time and measure it. SetUp has to run before any
 * helper, and TearDown resets Sound again and deletes the whole Root.
 */
#include "SoundTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "framework/sound/SoundFileCipher.h"

namespace wembric::testing {

namespace {

// Appends the low `bytes` bytes of value, least significant first; e.g. 0x1234 with 2 bytes gives
// 0x34 then 0x12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeWav(uint32_t milliseconds, float level, int channels, int sampleRate) {
    // The 64-bit product keeps large durations from overflowing before the division, which rounds
    // down; 10 ms at 48000 Hz gives 480 frames.
    const uint32_t frames = static_cast<uint32_t>(uint64_t(sampleRate) * milliseconds / 1000);
    const uint32_t dataSize = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8
    // of data header, hence 36 plus the data.
    PutLe(out, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);
    PutLe(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, dataSize, 4);
    // Scales the fraction to 16-bit full scale; 0.25 gives lround(8191.75) = 8192.
    const auto sample = static_cast<int16_t>(std::lround(level * 32767.0f));
    for (uint32_t i = 0; i < frames * static_cast<uint32_t>(channels); ++i) {
        PutLe(out, static_cast<uint16_t>(sample), 2);
    }
    return out;
}

void SoundFolderTest::SetUp() {
    Sound::ResetForTests();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's own writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "wembric-sound-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Root = pattern;
    // Sounds sit one level below Root, so a test can put files outside the base path but still
    // inside the removed tree.
    Folder = Root / "sounds";
    std::filesystem::create_directories(Folder);
    Sound::LoadOptions.BasePath = Folder.string();
    Sound::LoadOptions.Encrypted = true;
}

void SoundFolderTest::TearDown() {
    Sound::ResetForTests();
    std::filesystem::remove_all(Root);
}

void SoundFolderTest::WriteSound(const std::string& name, uint32_t milliseconds, float level) {
    WriteRaw(name, SoundFileCipher::Encrypt(MakeWav(milliseconds, level), name));
}

void SoundFolderTest::WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = Folder / name;
    // Creates intermediate folders such as "Menu" for nested names; a name starting with "../"
    // lands in Root.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<float> SoundFolderTest::Render(uint32_t milliseconds) {
    std::vector<float> out;
    auto system = Sound::FmodSystem();
    // Frame count follows the engine's own rate, not the rate of any loaded file.
    uint32_t frames = static_cast<uint32_t>(uint64_t(system->GetSampleRate()) * milliseconds / 1000);
    EXPECT_EQ(system->RenderOffline(frames, out), engine::EngineResult::Ok);
    return out;
}

float SoundFolderTest::Peak(uint32_t milliseconds, int side) {
    std::vector<float> out = Render(milliseconds);
    float peak = 0;
    // Starts at the chosen side and steps by two over interleaved stereo, scanning only the block
    // just rendered.
    for (std::size_t i = static_cast<std::size_t>(side); i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

}  // namespace wembric::testing
