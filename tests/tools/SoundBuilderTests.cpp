// The sound builder: recipes read with their errors, rendering that honours length, gain, loops
// and seeds, sound names from recipe paths, and built files that decrypt under their name and
// decode as Ogg Vorbis.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "framework/sound/SoundFileCipher.h"
#include "framework/sound/engine/Decoder.h"
#include "tools/common/FileOutput.h"
#include "tools/sounds/SoundBuilder.h"
#include "tools/sounds/SoundSynth.h"

namespace vantorel::tools {
namespace {

namespace fs = std::filesystem;

// Largest absolute sample value; 0 for an empty vector.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

TEST(SoundRecipeTest, MalformedRecipesFail) {
    // Each text breaks the format in one way: not an object, missing layers or length out of
    // range, an unknown wave, a text frequency, a note with two values or a zero second value,
    // three channels, a numeric loop, or a trailing comma.
    for (const char* text : {
             "[]",
             "{\"length\": 0.1}",
             "{\"layers\": []}",
             "{\"length\": -1, \"layers\": [{}]}",
             "{\"length\": 120, \"layers\": [{}]}",
             "{\"layers\": [{\"wave\": \"organ\"}]}",
             "{\"layers\": [{\"frequency\": \"high\"}]}",
             "{\"layers\": [{\"notes\": [[0, 0.1]]}]}",
             "{\"layers\": [{\"notes\": [[0, 0, 440]]}]}",
             "{\"channels\": 3, \"layers\": [{}]}",
             "{\"loop\": 1, \"layers\": [{}]}",
             "{\"layers\": [{}],}",
         }) {
        EXPECT_THROW(SoundRecipe::Parse(text), ToolError) << text;
    }
}

TEST(SoundSynthTest, RendersTheLengthChannelsAndGain) {
    // Two channels at half gain, with one square-wave layer panned fully left.
    auto recipe = SoundRecipe::Parse(
        R"({"length": 0.5, "channels": 2, "gain": 0.5, "layers": [{"wave": "square", "frequency": 300, "pan": -1}]})");

    auto samples = RenderRecipe(recipe, 8000);

    // Samples are interleaved: 0.5 s at 8000 Hz is 4000 frames, times 2 channels, giving 8000
    // samples.
    ASSERT_EQ(samples.size(), 2u * 4000u);
    // A square wave sits at full level, so the peak equals the gain of 0.5.
    EXPECT_NEAR(Peak(samples), 0.5f, 1e-4);
    float right = 0;
    // Odd indices hold the right channel of each interleaved frame.
    for (std::size_t i = 1; i < samples.size(); i += 2) right = std::max(right, std::abs(samples[i]));
    EXPECT_LT(right, 1e-6f) << "a layer panned hard left stays out of the right channel";
    // The first and last samples stay near silence, so the sound starts and ends without a click.
    EXPECT_LT(std::abs(samples.front()), 0.01f);
    EXPECT_LT(std::abs(samples.back()), 0.01f);
}

TEST(SoundSynthTest, NotesSoundOnlyWhenPlayed) {
    // Notes are [start, duration, frequency]: 440 Hz from 0 to 0.2 s and 660 Hz from 0.6 to 0.8 s.
    auto recipe = SoundRecipe::Parse(
        R"({"length": 1, "layers": [{"wave": "sine", "notes": [[0, 0.2, 440], [0.6, 0.2, 660]]}]})");

    auto samples = RenderRecipe(recipe, 8000);

    // Converts seconds to indices at 8000 Hz; for example 0.3 to 0.55 s covers samples 2400 to
    // 4400 of this mono sound.
    auto window = [&](double from, double to) {
        return Peak(std::vector<float>(samples.begin() + static_cast<long>(from * 8000),
                                       samples.begin() + static_cast<long>(to * 8000)));
    };
    EXPECT_GT(window(0.05, 0.15), 0.3f);
    // Exactly zero between the notes, not just quiet.
    EXPECT_EQ(window(0.3, 0.55), 0.0f);
    EXPECT_GT(window(0.65, 0.75), 0.3f);
}

TEST(SoundSynthTest, LoopsJoinWithoutAJump) {
    // 441 Hz over 0.1 s is not a whole number of cycles; the loop rounds it to 440 Hz.
    auto recipe = SoundRecipe::Parse(
        R"({"length": 0.1, "loop": true, "layers": [{"wave": "sine", "frequency": 441, "attack": 0, "release": 0}]})");

    // At 44100 Hz, 0.1 s is 4410 samples, and 440 Hz fills exactly 44 cycles.
    auto samples = RenderRecipe(recipe, 44100);

    // The jump from the last sample back to the first when the loop repeats.
    float step = std::abs(samples.front() - samples.back());
    float largestStep = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    // The wrap-around step may be no larger than the largest step inside the sound, allowing 1%
    // slack.
    EXPECT_LE(step, largestStep * 1.01f);
}

// The seed alone decides the noise: the same text renders identical samples, and seed 8 renders
// different ones.
TEST(SoundSynthTest, SameSeedSameNoise) {
    const char* text = R"({"length": 0.05, "seed": 7, "layers": [{"wave": "noise", "lowpass": 2000}]})";
    auto first = RenderRecipe(SoundRecipe::Parse(text), 8000);
    auto again = RenderRecipe(SoundRecipe::Parse(text), 8000);
    auto other = RenderRecipe(SoundRecipe::Parse(R"({"length": 0.05, "seed": 8, "layers": [{"wave": "noise", "lowpass": 2000}]})"), 8000);

    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST(SoundBuilderTest, NamesComeFromRecipePaths) {
    fs::path root = "/recipes";
    // The path relative to the root keeps its folders, with .json replaced by .ogg.
    EXPECT_EQ(SoundNameOf(root, root / "Menu/Click.json"), "Menu/Click.ogg");
    EXPECT_EQ(SoundNameOf(root, root / "Objects/Closet/Bounce1.json"), "Objects/Closet/Bounce1.ogg");
    // Each must be rejected: a wrong extension, a space, a path outside the root, and a non-ASCII
    // letter.
    for (const char* bad : {"Menu/Click.txt", "Menu/My Click.json", "../Click.json", "Menu/Clíck.json"}) {
        EXPECT_THROW(SoundNameOf(root, root / bad), ToolError) << bad;
    }
}

TEST(SoundBuilderTest, BuiltSoundsDecryptUnderTheirNameAndDecode) {
    // The process id keeps the folder apart from other runs.
    fs::path folder = fs::temp_directory_path() / ("sound-builder-" + std::to_string(::getpid()));
    fs::create_directories(folder / "recipes/Menu");
    std::ofstream(folder / "recipes/Menu/Beep.json")
        << R"({"length": 0.2, "layers": [{"wave": "triangle", "frequency": 880}]})";

    // Returns the names of the sounds it built, derived from the recipe paths.
    auto names = BuildSounds(folder / "recipes", folder / "out");

    ASSERT_EQ(names, std::vector<std::string>{"Menu/Beep.ogg"});
    auto encrypted = ReadFileBytes(folder / "out/Menu/Beep.ogg");
    // The sound name is passed to Decrypt, just as the game does when reading the sound.
    auto plain = std::make_shared<const std::vector<uint8_t>>(wembric::SoundFileCipher::Decrypt(encrypted, "Menu/Beep.ogg"));
    auto decoder = wembric::engine::OpenVorbisDecoder(plain);
    ASSERT_NE(decoder, nullptr);
    // The recipe gives no channels, and the sound comes out as mono at SoundSampleRate.
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->Rate(), SoundSampleRate);
    // 0.2 s times the sample rate, give or take 2 frames.
    EXPECT_NEAR(static_cast<double>(decoder->Length()), 0.2 * SoundSampleRate, 2);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantorel::tools
