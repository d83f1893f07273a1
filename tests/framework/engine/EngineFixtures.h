// Sounds made in memory for the engine tests: WAV files of known samples, Ogg Vorbis files encoded
// from generated tones, and an offline system to render them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/sound/engine/AudioEngine.h"
#include "framework/sound/engine/OggEncoder.h"

namespace wembric::engine::testing {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

inline constexpr int OutputRate = 48000;

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// A RIFF/WAVE file of interleaved samples in -1..1 at 8 or 16 bits.
inline Bytes MakeWav(const std::vector<float>& samples, int channels, int rate, int bits = 16) {
    auto out = std::make_shared<std::vector<uint8_t>>();
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * (bits / 8));
    out->insert(out->end(), {'R', 'I', 'F', 'F'});
    PutU32(*out, 36 + dataSize);
    out->insert(out->end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(*out, 16);
    PutU16(*out, 1);
    PutU16(*out, static_cast<uint32_t>(channels));
    PutU32(*out, static_cast<uint32_t>(rate));
    PutU32(*out, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(*out, static_cast<uint32_t>(channels * bits / 8));
    PutU16(*out, static_cast<uint32_t>(bits));
    out->insert(out->end(), {'d', 'a', 't', 'a'});
    PutU32(*out, dataSize);
    for (float s : samples) {
        if (bits == 8) {
            out->push_back(static_cast<uint8_t>(std::lround(s * 128.0f) + 128));
        } else {
            PutU16(*out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
        }
    }
    return out;
}

// `frames` frames holding the same value in every channel (a constant makes levels exact).
inline std::vector<float> Constant(size_t frames, std::vector<float> frame) {
    std::vector<float> samples;
    for (size_t i = 0; i < frames; ++i) samples.insert(samples.end(), frame.begin(), frame.end());
    return samples;
}

// A sine tone in every channel.
inline std::vector<float> Sine(double seconds, int rate, int channels, double frequency, float amplitude) {
    std::vector<float> samples;
    auto frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        float s = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / rate));
        for (int c = 0; c < channels; ++c) samples.push_back(s);
    }
    return samples;
}

inline Bytes MakeOgg(const std::vector<float>& samples, int channels, int rate) {
    return std::make_shared<std::vector<uint8_t>>(EncodeOggVorbis(samples, channels, rate));
}

// Root mean square of one output channel (0 left, 1 right) over frames [from, to).
inline double Rms(const std::vector<float>& stereo, int channel, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline uint32_t Ms(uint32_t milliseconds) { return milliseconds * OutputRate / 1000; }

// An initialised offline system at 48 kHz with helpers that fail the test on engine errors.
class OfflineEngine : public ::testing::Test {
protected:
    void SetUp() override {
        SystemSettings settings;
        settings.Output = OutputKind::Offline;
        settings.SampleRate = OutputRate;
        system = System::Create(settings);
        ASSERT_EQ(system->Init(), EngineResult::Ok);
    }

    Stream Open(Bytes bytes) {
        Stream stream;
        EXPECT_EQ(system->CreateStream(std::move(bytes), stream), EngineResult::Ok);
        return stream;
    }

    Channel Play(Stream stream, ChannelGroup group = {}) {
        Channel channel;
        EXPECT_EQ(system->PlaySound(stream, group, false, channel), EngineResult::Ok);
        return channel;
    }

    std::vector<float> Render(uint32_t frames) {
        std::vector<float> out;
        EXPECT_EQ(system->RenderOffline(frames, out), EngineResult::Ok);
        return out;
    }

    bool Playing(Channel channel) {
        bool playing = false;
        system->IsPlaying(channel, playing);
        return playing;
    }

    uint32_t Position(Channel channel) {
        uint32_t ms = 0;
        system->GetPosition(channel, ms);
        return ms;
    }

    std::unique_ptr<System> system;
};

}  // namespace wembric::engine::testing
