// The mixer's inner loop. Gains move linearly across a block when they changed, so volume and pan
// changes do not click; the very first block of a voice starts at its gains.
#include "framework/sound/engine/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wembric::engine {
namespace {

constexpr double FixedOne = 4294967296.0;  // 2^32
constexpr float FractionScale = 1.0f / 4294967296.0f;
// Gains beyond this are as loud as they can get after clamping; capping keeps the sums finite.
constexpr float MaxGain = 1.0e6f;

struct Ramp {
    float Left, Right, StepLeft, StepRight;
};

// Reads frames from the voice's position into `out` until `frames` are done, the stream ends, or
// (reading ahead) the next frames are not decoded yet.
template <int Channels>
void Resample(Voice& voice, Ramp& ramp, float* out, int frames, bool ahead) {
    PcmSource& source = *voice.Source;
    const int64_t length = source.Length();
    int produced = 0;
    while (produced < frames) {
        if (voice.Position >= length) {
            if (voice.Params.Mode != LoopMode::Normal) break;
            voice.Position %= length;
        }
        int64_t count = PcmSource::MaxSpan;
        const float* in = ahead ? source.Ready(voice.Position, count) : source.Frames(voice.Position, count);
        // The last frame of a span needs the next one to interpolate, unless it ends the stream.
        int64_t usable = voice.Position + count == length ? count : count - 1;
        if (usable <= 0) break;
        uint64_t cursor = voice.Fraction;
        for (; produced < frames; ++produced) {
            int64_t i = static_cast<int64_t>(cursor >> 32);
            if (i >= usable) break;
            float t = static_cast<float>(cursor & 0xFFFFFFFFu) * FractionScale;
            const float* a = in + i * Channels;
            const float* b = i + 1 < count ? a + Channels : a;
            float* o = out + 2 * produced;
            if constexpr (Channels == 1) {
                float s = a[0] + (b[0] - a[0]) * t;
                o[0] += s * ramp.Left;
                o[1] += s * ramp.Right;
            } else {
                o[0] += (a[0] + (b[0] - a[0]) * t) * ramp.Left;
                o[1] += (a[1] + (b[1] - a[1]) * t) * ramp.Right;
            }
            ramp.Left += ramp.StepLeft;
            ramp.Right += ramp.StepRight;
            cursor += voice.Params.Step;
        }
        voice.Position += static_cast<int64_t>(cursor >> 32);
        voice.Fraction = static_cast<uint32_t>(cursor & 0xFFFFFFFFu);
    }
}

}  // namespace

uint64_t StepFor(const PcmSource& source, float pitch, int outputRate) {
    // Rounded up, so a sound never lasts longer than its length divided by its pitch.
    double step = static_cast<double>(pitch) * source.Rate() / outputRate;
    return static_cast<uint64_t>(std::ceil(step * FixedOne));
}

void PanLevels(int sourceChannels, float pan, float& left, float& right) {
    if (sourceChannels == 1) {
        double angle = (static_cast<double>(pan) + 1.0) * std::numbers::pi / 4.0;
        left = static_cast<float>(std::cos(angle));
        right = static_cast<float>(std::sin(angle));
    } else {
        left = pan > 0.0f ? 1.0f - pan : 1.0f;
        right = pan < 0.0f ? 1.0f + pan : 1.0f;
    }
}

bool MixVoice(Voice& voice, float scale, float* out, int frames, bool ahead) {
    const VoiceParams& params = voice.Params;
    float left = std::min(params.LevelLeft * params.Volume * scale, MaxGain);
    float right = std::min(params.LevelRight * params.Volume * scale, MaxGain);
    if (!voice.Started) {
        voice.AppliedLeft = left;
        voice.AppliedRight = right;
        voice.Started = true;
    }
    Ramp ramp{voice.AppliedLeft, voice.AppliedRight, (left - voice.AppliedLeft) / static_cast<float>(frames),
              (right - voice.AppliedRight) / static_cast<float>(frames)};
    voice.AppliedLeft = left;
    voice.AppliedRight = right;
    if (params.Step == 0) return true;
    if (voice.Source->Channels() == 1) {
        Resample<1>(voice, ramp, out, frames, ahead);
    } else {
        Resample<2>(voice, ramp, out, frames, ahead);
    }
    const int64_t length = voice.Source->Length();
    if (voice.Position < length) return true;
    if (params.Mode != LoopMode::Normal) return false;
    voice.Position %= length;
    return true;
}

}  // namespace wembric::engine
