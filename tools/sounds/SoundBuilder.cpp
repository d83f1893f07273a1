/*
 * Turns a folder of sound recipes into the game's sound files. BuildSounds finds every ".json"
 * file below the folder, derives its sound name with SoundNameOf, parses it into a SoundRecipe,
 * renders and encodes it with EncodeRecipe, and writes the result, encrypted under the sound name
 * unless plain is set. The first failing recipe stops the build with a ToolError; files written
 * before it remain.
 */
#include "tools/sounds/SoundBuilder.h"

#include <algorithm>

#include "framework/sound/SoundFileCipher.h"
#include "framework/sound/engine/OggEncoder.h"
#include "tools/common/FileOutput.h"
#include "tools/sounds/SoundSynth.h"

namespace vantorel::tools {

namespace fs = std::filesystem;

namespace {

constexpr float VorbisQuality = 0.4f;

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

}  // namespace

std::string SoundNameOf(const fs::path& recipeFolder, const fs::path& recipeFile) {
    // Example: folder "recipes" and file "recipes/Menu/Click.json" give the relative path
    // "Menu/Click.json", the stem "Menu/Click" and the name "Menu/Click.ogg". A file outside the
    // folder yields a path starting with "..", which is rejected below.
    fs::path relative = recipeFile.lexically_relative(recipeFolder);
    std::string stem = relative.parent_path().generic_string();
    if (!stem.empty()) stem += "/";
    stem += relative.stem().string();
    if (relative.extension() != ".json" || stem.empty() || stem.starts_with("..") ||
        !std::all_of(stem.begin(), stem.end(), IsNameCharacter)) {
        throw ToolError("\"" + relative.generic_string() + "\" does not name a sound (letters, digits and folders only)");
    }
    return stem + ".ogg";
}

std::vector<uint8_t> EncodeRecipe(const SoundRecipe& recipe) {
    std::vector<float> samples = RenderRecipe(recipe);
    std::vector<uint8_t> ogg = wembric::engine::EncodeOggVorbis(samples, recipe.Channels, SoundSampleRate, VorbisQuality);
    // An empty result is the encoder's only sign of failure here.
    if (ogg.empty()) throw ToolError("the Vorbis encoder refused the sound");
    return ogg;
}

std::vector<std::string> BuildSounds(const fs::path& recipeFolder, const fs::path& outputFolder, bool plain) {
    std::vector<fs::path> recipes;
    for (const auto& entry : fs::recursive_directory_iterator(recipeFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") recipes.push_back(entry.path());
    }
    // Sorting keeps the build order, and so the returned names, the same on every run.
    std::sort(recipes.begin(), recipes.end());
    std::vector<std::string> names;
    for (const auto& file : recipes) {
        std::string name = SoundNameOf(recipeFolder, file);
        std::vector<uint8_t> text = ReadFileBytes(file);
        SoundRecipe recipe;
        try {
            recipe = SoundRecipe::Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        } catch (const ToolError& failure) {
            throw ToolError(file.string() + ": " + failure.what());
        }
        std::vector<uint8_t> ogg = EncodeRecipe(recipe);
        // The cipher is keyed by the same name the game plays the sound by, so the loader can
        // derive the same password.
        WriteFileAtomically(outputFolder / name, plain ? ogg : wembric::SoundFileCipher::Encrypt(ogg, name));
        names.push_back(name);
    }
    return names;
}

}  // namespace vantorel::tools
