// Streams: Ogg Vorbis and WAV decoding at any common rate, damaged or foreign bytes, sources shared
// by streams over the same bytes, and the windowed decoding of long sounds.
#include <random>

#include "EngineFixtures.h"
#include "framework/sound/engine/PcmSource.h"

namespace wembric::engine::testing {
namespace {

using StreamTest = OfflineEngine;

struct OggCase {
    int Channels;
    int Rate;
};

TEST_F(StreamTest, OggVorbisPlaysMonoAndStereoAtCommonRates) {
    for (OggCase c : {OggCase{1, 44100}, OggCase{2, 48000}, OggCase{1, 22050}, OggCase{2, 32000}}) {
        SCOPED_TRACE(::testing::Message() << c.Channels << " channels at " << c.Rate);
        Stream stream = Open(MakeOgg(Sine(1.0, c.Rate, c.Channels, 441.0, 0.5f), c.Channels, c.Rate));
        uint32_t length = 0;
        ASSERT_EQ(system->GetLength(stream, length), EngineResult::Ok);
        EXPECT_EQ(length, 1000u);
        Channel channel = Play(stream);
        system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
        std::vector<float> out = Render(Ms(1000));
        // A sine of amplitude 0.5 has an RMS of 0.354; the encoder keeps it within a few percent.
        EXPECT_NEAR(Rms(out, 0, Ms(100), Ms(900)), 0.3536, 0.02);
        EXPECT_NEAR(Rms(out, 1, Ms(100), Ms(900)), 0.3536, 0.02);
        EXPECT_FALSE(Playing(channel));
    }
}

TEST_F(StreamTest, StereoOggKeepsItsSidesApart) {
    std::vector<float> samples = Sine(0.5, 44100, 2, 300.0, 0.5f);
    for (size_t i = 1; i < samples.size(); i += 2) samples[i] = 0.0f;
    Channel channel = Play(Open(MakeOgg(samples, 2, 44100)));
    std::vector<float> out = Render(Ms(400));
    EXPECT_GT(Rms(out, 0, Ms(50), Ms(400)), 0.3);
    EXPECT_LT(Rms(out, 1, Ms(50), Ms(400)), 0.01);
    EXPECT_TRUE(Playing(channel));
}

TEST_F(StreamTest, BytesThatAreNoSupportedSoundAreRefused) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    auto wav = *MakeWav(Constant(100, {0.5f}), 1, 8000);
    auto ogg = *MakeOgg(Sine(0.5, 8000, 1, 200.0, 0.5f), 1, 8000);

    auto withByte = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"riff header only", std::vector<uint8_t>(wav.begin(), wav.begin() + 12)},
        {"wav without data", std::vector<uint8_t>(wav.begin(), wav.begin() + 44)},
        {"wav float format", withByte(wav, 20, 3)},
        {"wav 24-bit", withByte(wav, 34, 24)},
        {"wav six channels", withByte(wav, 22, 6)},
        {"wav zero rate", withByte(withByte(withByte(wav, 24, 0), 25, 0), 26, 0)},
        {"wav huge fmt chunk", withByte(wav, 19, 0x7F)},
        {"ogg header only", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 30)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Stream stream{3, 3};
        EXPECT_EQ(system->CreateStream(std::make_shared<std::vector<uint8_t>>(bytes), stream), EngineResult::FormatError);
        EXPECT_TRUE(stream.IsNull());
    }
    Stream stream;
    EXPECT_EQ(system->CreateStream(nullptr, stream), EngineResult::InvalidParam);
}

TEST_F(StreamTest, DamagedButReadableFilesPlayTheirLengthWithoutHarm) {
    auto ogg = *MakeOgg(Sine(1.0, 8000, 1, 200.0, 0.5f), 1, 8000);
    for (size_t i = ogg.size() / 3; i < ogg.size() / 2; ++i) ogg[i] ^= 0x5A;
    auto wav = *MakeWav(Constant(8000, {0.5f}), 1, 8000);
    wav.resize(wav.size() / 2);  // data chunk cut short: half the frames remain
    for (auto bytes : {ogg, wav}) {
        Stream stream;
        if (system->CreateStream(std::make_shared<std::vector<uint8_t>>(bytes), stream) != EngineResult::Ok) continue;
        Channel channel = Play(stream);
        std::vector<float> out = Render(Ms(1100));
        for (float s : out) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
        EXPECT_FALSE(Playing(channel));
    }
}

TEST_F(StreamTest, StreamsOverTheSameBytesPlayIndependently) {
    Bytes bytes = MakeOgg(Sine(1.0, 48000, 1, 480.0, 0.5f), 1, 48000);
    Stream a = Open(bytes);
    Stream b = Open(bytes);
    Channel first = Play(a);
    Render(Ms(300));
    Channel second = Play(b);
    Render(Ms(100));
    EXPECT_EQ(Position(first), 400u);
    EXPECT_EQ(Position(second), 100u);
    ASSERT_EQ(system->ReleaseStream(a), EngineResult::Ok);
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(second));
    system->SetMixLevelsOutput(second, 1.0f, 1.0f);
    std::vector<float> out = Render(Ms(500));
    EXPECT_NEAR(Rms(out, 0, 0, Ms(500)), 0.3536, 0.02);
}

// Every frame of a source read front to back, MaxSpan at a time.
std::vector<float> ReadAll(PcmSource& source) {
    std::vector<float> all;
    for (int64_t at = 0; at < source.Length();) {
        int64_t count = PcmSource::MaxSpan;
        const float* frames = source.Frames(at, count);
        all.insert(all.end(), frames, frames + count * source.Channels());
        at += count;
    }
    return all;
}

TEST(PcmSourceTest, AWindowReadsTheSameFramesAsKeepingAll) {
    Bytes bytes = MakeOgg(Sine(2.0, 22050, 2, 330.0, 0.5f), 2, 22050);
    PcmSource whole(OpenDecoder(bytes));
    PcmSource window(OpenDecoder(bytes), 0);
    ASSERT_TRUE(whole.KeepsAll());
    ASSERT_FALSE(window.KeepsAll());
    std::vector<float> expected = ReadAll(whole);
    EXPECT_EQ(ReadAll(window), expected);

    // Backward and forward jumps seek the decoder; overlapping reads reuse the window.
    for (int64_t at : {int64_t{30000}, int64_t{100}, int64_t{100}, int64_t{2000}, int64_t{44099}}) {
        int64_t count = 50;
        const float* frames = window.Frames(at, count);
        ASSERT_EQ(count, std::min<int64_t>(50, 44100 - at));
        for (int64_t i = 0; i < count * 2; ++i) ASSERT_EQ(frames[i], expected[at * 2 + i]) << "at " << at;
    }
}

}  // namespace
}  // namespace wembric::engine::testing
