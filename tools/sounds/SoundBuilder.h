// Builds the game's sound folder: every recipe "<folder>/<Name>.json" under the recipe folder
// becomes "<folder>/<Name>.ogg" under the output folder, the name the game plays it by
// ("Menu/Click.ogg"), Ogg Vorbis encrypted under the password that name derives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sounds/SoundRecipe.h"

namespace vantorel::tools {

// The sound name a recipe file makes: its path under the recipe folder, "/"-separated, with
// ".ogg" in place of ".json". Throws ToolError for a name the game could not play (characters
// other than letters, digits and "/").
std::string SoundNameOf(const std::filesystem::path& recipeFolder, const std::filesystem::path& recipeFile);

// Renders a recipe and encodes it as Ogg Vorbis.
std::vector<uint8_t> EncodeRecipe(const SoundRecipe& recipe);

// Builds every recipe under the recipe folder into the output folder, encrypted unless `plain`
// (plain files are for listening while writing recipes). Returns the sound names, sorted.
std::vector<std::string> BuildSounds(const std::filesystem::path& recipeFolder,
                                     const std::filesystem::path& outputFolder, bool plain = false);

}  // namespace vantorel::tools
