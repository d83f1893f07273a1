/*
 * Parses a recipe's JSON into SoundRecipe, SoundLayer and SoundNote values, checking every field
 * as it is read. Parse reads the top-level fields and the layers; ParseLayer reads each layer
 * through Number, ParseWave and ParseNotes. Each error is a ToolError naming the field, which the
 * sound builder prefixes with the file path. Missing fields take defaults equal to the struct
 * initialisers.
 */
#include "tools/sounds/SoundRecipe.h"

#include <nlohmann/json.hpp>

#include "tools/common/FileOutput.h"

namespace vantorel::tools {

namespace {

using Json = nlohmann::json;

// Longest sound a recipe may describe: the music loop is the longest the game needs.
constexpr double MaxLength = 60;

// A missing member returns the fallback without checking it against the range; a present one must
// be a number within low..high, both bounds included.
double Number(const Json& object, const char* name, double fallback, double low, double high) {
    auto member = object.find(name);
    if (member == object.end()) return fallback;
    if (!member->is_number()) throw ToolError(std::string("\"") + name + "\" is not a number");
    double value = member->get<double>();
    // Written as a negated conjunction so that a NaN, which fails every comparison, is rejected as
    // well.
    if (!(value >= low && value <= high)) {
        // std::to_string prints six decimals, so the message reads for instance "outside
        // 0.000000..60.000000".
        throw ToolError(std::string("\"") + name + "\" is outside " + std::to_string(low) + ".." +
                        std::to_string(high));
    }
    return value;
}

Waveform ParseWave(const Json& layer) {
    auto member = layer.find("wave");
    if (member == layer.end()) return Waveform::Sine;
    if (!member->is_string()) throw ToolError("\"wave\" is not a string");
    std::string name = member->get<std::string>();
    if (name == "sine") return Waveform::Sine;
    if (name == "square") return Waveform::Square;
    if (name == "triangle") return Waveform::Triangle;
    if (name == "saw") return Waveform::Saw;
    if (name == "noise") return Waveform::Noise;
    throw ToolError("unknown wave \"" + name + "\"");
}

std::vector<SoundNote> ParseNotes(const Json& layer) {
    std::vector<SoundNote> notes;
    auto member = layer.find("notes");
    if (member == layer.end()) return notes;
    if (!member->is_array()) throw ToolError("\"notes\" is not an array");
    // Notes are checked only for sign and audible frequency, not against the sound's length; a
    // note running past the end is cut off when rendered.
    for (const auto& note : *member) {
        if (!note.is_array() || note.size() != 3 || !note[0].is_number() || !note[1].is_number() ||
            !note[2].is_number()) {
            throw ToolError("a note is not [start, length, frequency]");
        }
        SoundNote parsed{note[0].get<double>(), note[1].get<double>(), note[2].get<double>()};
        if (parsed.Start < 0 || parsed.Length <= 0 || parsed.Frequency <= 0 || parsed.Frequency > 20000) {
            throw ToolError("a note has a negative start, no length or no audible frequency");
        }
        notes.push_back(parsed);
    }
    return notes;
}

SoundLayer ParseLayer(const Json& layer) {
    if (!layer.is_object()) throw ToolError("a layer is not an object");
    SoundLayer parsed;
    parsed.Wave = ParseWave(layer);
    parsed.Start = Number(layer, "start", 0, 0, MaxLength);
    parsed.Length = Number(layer, "length", 0, 0, MaxLength);
    parsed.Frequency = Number(layer, "frequency", 440, 0, 20000);
    parsed.FrequencyEnd = Number(layer, "frequencyEnd", 0, 0, 20000);
    parsed.Level = Number(layer, "level", 1, 0, 4);
    parsed.Attack = Number(layer, "attack", 0.005, 0, MaxLength);
    parsed.Decay = Number(layer, "decay", 0, 0, MaxLength);
    parsed.Sustain = Number(layer, "sustain", 1, 0, 1);
    parsed.Release = Number(layer, "release", 0.01, 0, MaxLength);
    parsed.VibratoRate = Number(layer, "vibratoRate", 0, 0, 200);
    parsed.VibratoDepth = Number(layer, "vibratoDepth", 0, 0, 1);
    parsed.TremoloRate = Number(layer, "tremoloRate", 0, 0, 200);
    parsed.TremoloDepth = Number(layer, "tremoloDepth", 0, 0, 1);
    // A cut-off of 0 leaves that filter off when the layer is rendered.
    parsed.Lowpass = Number(layer, "lowpass", 0, 0, 20000);
    parsed.Highpass = Number(layer, "highpass", 0, 0, 20000);
    parsed.Pan = Number(layer, "pan", 0, -1, 1);
    parsed.Notes = ParseNotes(layer);
    return parsed;
}

}  // namespace

SoundRecipe SoundRecipe::Parse(std::string_view text) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& failure) {
        throw ToolError(std::string("not JSON: ") + failure.what());
    }
    if (!root.is_object()) throw ToolError("a recipe is a JSON object");
    SoundRecipe recipe;
    recipe.Length = Number(root, "length", 0.1, 0.001, MaxLength);
    // The cast truncates, so "channels": 1.5 gives 1.
    recipe.Channels = static_cast<int>(Number(root, "channels", 1, 1, 2));
    recipe.Gain = Number(root, "gain", 0.8, 0.01, 1);
    // The upper bound is the largest uint32_t; a fractional seed is truncated by the cast.
    recipe.Seed = static_cast<uint32_t>(Number(root, "seed", 1, 0, 4294967295.0));
    auto loop = root.find("loop");
    if (loop != root.end()) {
        // Only a JSON boolean is accepted; 0 or 1 is an error rather than being read as false or
        // true.
        if (!loop->is_boolean()) throw ToolError("\"loop\" is not true or false");
        recipe.Loop = loop->get<bool>();
    }
    auto layers = root.find("layers");
    // An empty array is rejected as well as a missing one; without any layer the mix would stay
    // silent.
    if (layers == root.end() || !layers->is_array() || layers->empty()) {
        throw ToolError("a recipe needs a non-empty \"layers\" array");
    }
    // Layers keep their order, and RenderRecipe derives each layer's noise seed from its index.
    for (const auto& layer : *layers) recipe.Layers.push_back(ParseLayer(layer));
    return recipe;
}

}  // namespace vantorel::tools
