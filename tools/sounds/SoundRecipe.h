// A sound recipe: a small JSON description from which the sound builder synthesises one of the
// game's sounds. A recipe mixes layers; each layer is a waveform (sine, square, triangle, saw or
// noise) with a frequency that may glide, an attack-decay-sustain-release envelope, optional
// vibrato and tremolo, one-pole low- and high-pass filters and, for stereo sounds, a pan. A layer
// with "notes" plays each note ([start, length, frequency] in seconds and Hz) with its envelope,
// which is how melodies, arpeggios and repeated beeps are written.
//
//   {"length": 0.08, "gain": 0.7, "layers": [{"wave": "sine", "frequency": 1200,
//    "frequencyEnd": 900, "attack": 0.002, "decay": 0.05, "sustain": 0, "release": 0.02}]}
//
// "loop": true marks a sound that the game plays looped: its frequencies and modulation rates are
// rounded to whole cycles over the length, and it gets no fade at its ends, so it loops without a
// click.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::tools {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct SoundNote {
    double Start = 0;
    double Length = 0;
    double Frequency = 0;
};

struct SoundLayer {
    Waveform Wave = Waveform::Sine;
    double Start = 0;
    // Seconds; 0 means up to the end of the sound.
    double Length = 0;
    double Frequency = 440;
    // 0 means no glide.
    double FrequencyEnd = 0;
    double Level = 1;
    double Attack = 0.005;
    double Decay = 0;
    double Sustain = 1;
    double Release = 0.01;
    double VibratoRate = 0;
    double VibratoDepth = 0;
    double TremoloRate = 0;
    double TremoloDepth = 0;
    double Lowpass = 0;
    double Highpass = 0;
    double Pan = 0;
    std::vector<SoundNote> Notes;
};

struct SoundRecipe {
    double Length = 0.1;
    int Channels = 1;
    double Gain = 0.8;
    bool Loop = false;
    uint32_t Seed = 1;
    std::vector<SoundLayer> Layers;

    // Reads a recipe; a malformed one throws ToolError naming what is wrong.
    static SoundRecipe Parse(std::string_view json);
};

}  // namespace vantorel::tools
