/*
 * Synthesises a recipe into interleaved float samples. RenderRecipe turns each layer into voices
 * with VoicesOf, one per note or a single one for a layer without notes, and RenderVoice adds each
 * voice into double-precision left and right buffers through oscillator, glide, vibrato, filters,
 * tremolo, envelope and pan. One-shot sounds then get short edge fades, and the whole mix is
 * scaled so its peak equals the recipe's gain. Every noise generator is seeded from the recipe, so
 * a recipe renders the same noise on each run.
 */
#include "tools/sounds/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vantorel::tools {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
// Fade at both ends of a one-shot sound, so it neither starts nor stops with a click.
constexpr double EdgeFadeSeconds = 0.003;

// One note to render: start and length in seconds within the sound, start and end frequency (an
// end of 0 means no glide) and the seed of its noise generator.
struct Voice {
    double Start;
    double Length;
    double Frequency;
    double FrequencyEnd;
    uint32_t Seed;
};

// A loop repeats seamlessly only when every periodic part completes whole cycles over its length.
double WholeCycles(double rate, double length) {
    // Non-positive rates, meaning off, pass unchanged. Example: 5.3 Hz over 2 s rounds 10.6 to 11
    // cycles, giving 5.5 Hz; 0.2 Hz over 2 s rounds to 0 cycles and is raised to one, giving 0.5
    // Hz.
    if (rate <= 0) return rate;
    return std::max(1.0, std::round(rate * length)) / length;
}

double Envelope(const SoundLayer& layer, double t, double length) {
    double level = layer.Sustain;
    // Attack ramps from 0 to 1, decay falls from 1 to the sustain level, and the sustain level
    // holds afterwards. Example: attack 0.01, decay 0.05, sustain 0.5 at t = 0.035 gives 1 - 0.5 ×
    // 0.025 / 0.05 = 0.75.
    if (layer.Attack > 0 && t < layer.Attack) {
        level = t / layer.Attack;
    } else if (layer.Decay > 0 && t < layer.Attack + layer.Decay) {
        level = 1 - (1 - layer.Sustain) * (t - layer.Attack) / layer.Decay;
    }
    // The release fades over the last Release seconds of the voice, on top of whichever stage is
    // active: length 1 and release 0.1 at t = 0.95 halve the level.
    if (layer.Release > 0 && t > length - layer.Release) level *= std::max(0.0, (length - t) / layer.Release);
    return level;
}

// Phase lies in [0, 1): square is +1 in the first half, triangle goes 1 to -1 and back to 1, saw
// rises from -1 to 1; noise ignores the phase and draws from the voice's generator.
double Oscillator(Waveform wave, double phase, std::mt19937& noise) {
    switch (wave) {
        case Waveform::Sine: return std::sin(TwoPi * phase);
        case Waveform::Square: return phase < 0.5 ? 1.0 : -1.0;
        case Waveform::Triangle: return 4 * std::abs(phase - 0.5) - 1;
        case Waveform::Saw: return 2 * phase - 1;
        case Waveform::Noise: return std::uniform_real_distribution<double>(-1, 1)(noise);
    }
    return 0;
}

// One-pole smoothing coefficient for a cut-off frequency.
double PoleCoefficient(double cutoff, int sampleRate) {
    // For a cut-off of 1000 Hz at 44100 Hz this gives about 0.133; values near 1 let the filter
    // follow its input closely.
    return 1 - std::exp(-TwoPi * cutoff / sampleRate);
}

void RenderVoice(const SoundRecipe& recipe, const SoundLayer& layer, const Voice& voice, int sampleRate,
                 std::vector<double>& left, std::vector<double>& right) {
    auto frames = static_cast<long>(left.size());
    auto first = static_cast<long>(std::lround(voice.Start * sampleRate));
    // The voice is cut at the end of the buffer; a voice starting at or after the end has no
    // frames and adds nothing.
    auto count = std::min(static_cast<long>(std::lround(voice.Length * sampleRate)), frames - first);
    if (count <= 0) return;

    double vibratoRate = recipe.Loop ? WholeCycles(layer.VibratoRate, recipe.Length) : layer.VibratoRate;
    double tremoloRate = recipe.Loop ? WholeCycles(layer.TremoloRate, recipe.Length) : layer.TremoloRate;
    // A coefficient of 1 makes the low-pass follow the input exactly and 0 keeps the high-pass
    // drift at zero, so a disabled filter leaves the sample unchanged.
    double lowpass = layer.Lowpass > 0 ? PoleCoefficient(layer.Lowpass, sampleRate) : 1;
    double highpass = layer.Highpass > 0 ? PoleCoefficient(layer.Highpass, sampleRate) : 0;
    // Equal-power pan: the angle runs from 0 at pan -1 to pi/2 at pan 1; at the centre cos and sin
    // are both 1/sqrt2, so the sqrt2 factor gives unity gain on each side. In mono only the left
    // buffer is used, so the right gets gain 0.
    double panAngle = (layer.Pan + 1) * std::numbers::pi / 4;
    double leftGain = recipe.Channels == 2 ? std::cos(panAngle) * std::numbers::sqrt2 : 1;
    double rightGain = recipe.Channels == 2 ? std::sin(panAngle) * std::numbers::sqrt2 : 0;

    std::mt19937 noise(voice.Seed);
    double phase = 0;
    double low = 0;
    double drift = 0;
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double frequency = voice.Frequency;
        // Exponential glide over the voice's length: 1200 to 900 Hz is about 1039 Hz halfway, 1200
        // × sqrt(0.75).
        if (voice.FrequencyEnd > 0) frequency *= std::pow(voice.FrequencyEnd / voice.Frequency, t / voice.Length);
        if (vibratoRate > 0) frequency *= 1 + layer.VibratoDepth * std::sin(TwoPi * vibratoRate * t);
        double sample = Oscillator(layer.Wave, phase, noise);
        // The phase accumulates rather than being computed from t, so glide and vibrato change the
        // pitch without jumps in the waveform; it is then wrapped back into [0, 1).
        phase += frequency / sampleRate;
        phase -= std::floor(phase);

        low += lowpass * (sample - low);
        sample = low;
        // drift is a low-passed copy of the signal; subtracting it leaves the part above the
        // high-pass cut-off.
        drift += highpass * (sample - drift);
        sample -= drift;

        // The tremolo gain swings between 1 and 1 - depth; with rate 0 the cosine stays 1 and so
        // does the gain.
        double tremolo = 1 - layer.TremoloDepth * (0.5 - 0.5 * std::cos(TwoPi * tremoloRate * t));
        double value = sample * Envelope(layer, t, voice.Length) * tremolo * layer.Level;
        left[static_cast<std::size_t>(first + i)] += value * leftGain;
        right[static_cast<std::size_t>(first + i)] += value * rightGain;
    }
}

std::vector<Voice> VoicesOf(const SoundRecipe& recipe, const SoundLayer& layer, uint32_t seed) {
    auto snap = [&](double frequency) { return recipe.Loop ? WholeCycles(frequency, recipe.Length) : frequency; };
    std::vector<Voice> voices;
    if (layer.Notes.empty()) {
        // A layer without notes is one voice from its start, lasting its length, or up to the end
        // of the sound when its length is 0.
        double length = layer.Length > 0 ? layer.Length : recipe.Length - layer.Start;
        voices.push_back({layer.Start, length, snap(layer.Frequency), layer.FrequencyEnd, seed});
        return voices;
    }
    // A glide on a note layer bends every note by the layer's ratio.
    double ratio = layer.FrequencyEnd > 0 && layer.Frequency > 0 ? layer.FrequencyEnd / layer.Frequency : 0;
    for (const auto& note : layer.Notes) {
        double frequency = snap(note.Frequency);
        // Each note starts relative to the layer's start, ignores the layer's length, and gets a
        // seed 7919 apart from the previous note, so noise notes differ yet stay reproducible.
        // Example: a 400 to 600 Hz layer gives a 220 Hz note an end of 330 Hz.
        voices.push_back({layer.Start + note.Start, note.Length, frequency, ratio > 0 ? frequency * ratio : 0,
                          seed + static_cast<uint32_t>(voices.size()) * 7919u});
    }
    return voices;
}

void FadeEdges(std::vector<double>& channel, int sampleRate) {
    // The fade is 0.003 s worth of frames, at most half the channel so the two ramps never
    // overlap; at 44100 Hz that is 132 frames, and the first and last frames get gain 0.
    auto fade = std::min(channel.size() / 2, static_cast<std::size_t>(EdgeFadeSeconds * sampleRate));
    for (std::size_t i = 0; i < fade; ++i) {
        double gain = static_cast<double>(i) / static_cast<double>(fade);
        channel[i] *= gain;
        channel[channel.size() - 1 - i] *= gain;
    }
}

}  // namespace

std::vector<float> RenderRecipe(const SoundRecipe& recipe, int sampleRate) {
    // Even the shortest length renders at least one frame.
    auto frames = static_cast<std::size_t>(std::max(1L, std::lround(recipe.Length * sampleRate)));
    std::vector<double> left(frames, 0.0);
    std::vector<double> right(frames, 0.0);
    for (std::size_t index = 0; index < recipe.Layers.size(); ++index) {
        const SoundLayer& layer = recipe.Layers[index];
        // Unsigned arithmetic wraps, so this is well defined for any seed and gives each layer a
        // seed derived from the recipe seed and its index.
        uint32_t seed = recipe.Seed * 2654435761u + static_cast<uint32_t>(index) * 40503u;
        for (const Voice& voice : VoicesOf(recipe, layer, seed)) {
            RenderVoice(recipe, layer, voice, sampleRate, left, right);
        }
    }
    if (!recipe.Loop) {
        FadeEdges(left, sampleRate);
        FadeEdges(right, sampleRate);
    }

    double peak = 0;
    // The peak covers both buffers, and in mono the right buffer stays zero. Because the mix is
    // scaled so its loudest sample equals the gain, layer levels matter only relative to each
    // other.
    for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    // A silent mix stays all zeros instead of being divided by a zero peak.
    double scale = peak > 0 ? recipe.Gain / peak : 0;
    std::vector<float> samples;
    samples.reserve(frames * static_cast<std::size_t>(recipe.Channels));
    // Stereo samples are interleaved left then right; mono takes only the left buffer.
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(static_cast<float>(left[i] * scale));
        if (recipe.Channels == 2) samples.push_back(static_cast<float>(right[i] * scale));
    }
    return samples;
}

}  // namespace vantorel::tools
