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

// Reads `frames` frames from `first` on with Ready, playing the decoder thread's part by hand
// whenever the reader finds nothing decoded; the frames wrap to the start after the end.
std::vector<float> ReadAhead(PcmSource& source, int64_t first, int64_t frames) {
    std::vector<float> got;
    int64_t at = first;
    int idle = 0;
    while (frames > 0) {
        int64_t count = std::min<int64_t>(frames, 1000);
        const float* span = source.Ready(at, count);
        if (count == 0) {
            EXPECT_LT(++idle, 100) << "nothing decoded ahead of frame " << at;
            if (idle >= 100) break;
            source.DecodeAhead();
            continue;
        }
        idle = 0;
        got.insert(got.end(), span, span + count * source.Channels());
        frames -= count;
        at = (at + count) % source.Length();
    }
    return got;
}

std::vector<float> Slice(const std::vector<float>& all, int channels, int64_t first, int64_t frames) {
    std::vector<float> out;
    int64_t length = static_cast<int64_t>(all.size()) / channels;
    for (int64_t i = 0; i < frames; ++i) {
        int64_t frame = (first + i) % length;
        out.insert(out.end(), all.begin() + frame * channels, all.begin() + (frame + 1) * channels);
    }
    return out;
}

TEST(PcmSourceTest, AShortSoundReadAheadHandsOutOnlyDecodedFramesAndThenAllOfThem) {
    Bytes bytes = MakeOgg(Sine(1.5, 44100, 1, 330.0, 0.5f), 1, 44100);
    PcmSource reference(OpenDecoder(bytes));
    std::vector<float> expected = ReadAll(reference);
    PcmSource source(OpenDecoder(bytes));
    source.PrepareAhead();
    EXPECT_FALSE(source.Finished());

    int64_t count = PcmSource::MaxSpan;
    const float* span = source.Ready(0, count);
    ASSERT_EQ(count, PcmSource::MaxSpan);  // a play right after the open finds its start
    EXPECT_EQ(std::vector<float>(span, span + count), Slice(expected, 1, 0, count));
    count = PcmSource::MaxSpan;
    EXPECT_EQ(source.Ready(40000, count), nullptr);  // not decoded yet: nothing, never a wait
    EXPECT_EQ(count, 0);

    // A jump is reached by the decoder thread's chunks, not decoded by whoever asked for it.
    int chunks = 0;
    for (count = 0; count == 0 && chunks < 100; ++chunks) {
        ASSERT_TRUE(source.DecodeAhead());
        count = 10;
        source.Ready(40000, count);
    }
    ASSERT_EQ(count, 10) << "after " << chunks << " chunks";
    span = source.Ready(40000, count);
    EXPECT_EQ(std::vector<float>(span, span + count), Slice(expected, 1, 40000, count));

    while (source.DecodeAhead()) {
    }
    EXPECT_TRUE(source.Finished());
    EXPECT_EQ(ReadAhead(source, 0, source.Length()), expected);
}

TEST(PcmSourceTest, ALongSoundReadAheadFollowsItsReaderThroughJumpsAndLoops) {
    // Two seconds through a ring of 4096 frames: every read lies far beyond the ring's reach.
    Bytes bytes = MakeOgg(Sine(2.0, 22050, 2, 330.0, 0.5f), 2, 22050);
    PcmSource reference(OpenDecoder(bytes));
    std::vector<float> expected = ReadAll(reference);
    PcmSource source(OpenDecoder(bytes), 0);
    ASSERT_FALSE(source.KeepsAll());
    source.PrepareAhead(4096);

    struct Read {
        int64_t First;
        int64_t Frames;
    };
    // On from the start; a jump forward within reach; one far ahead; one back; over the end and on
    // from the start again (a looping reader).
    for (Read read : {Read{0, 3000}, Read{3500, 500}, Read{30000, 2000}, Read{100, 700}, Read{43000, 3000}}) {
        SCOPED_TRACE(::testing::Message() << "from " << read.First);
        EXPECT_EQ(ReadAhead(source, read.First, read.Frames), Slice(expected, 2, read.First, read.Frames));
    }
}

}  // namespace
}  // namespace wembric::engine::testing
