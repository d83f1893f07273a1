// Every text the player hears is looked up here by key: first in the current language pack, then in
// the fallback pack when one is loaded. A pack is a ".lng" file holding one JSON object of string
// members (key -> text). Loading a pack that has a "Culture" text makes that culture the program's
// culture, which chooses the framework's built-in texts and the number format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Exceptions.h"

namespace wembric {

// A key that neither the current nor the fallback pack holds.
class LanguagePackKeyNotFoundException : public Exception {
public:
    explicit LanguagePackKeyNotFoundException(const std::string& key)
        : Exception("Language pack string with key " + key +
                    " doesn't exist in the current language pack or in fallback language pack if specified.") {}
};

// A pack file that cannot be read or is not a JSON object of strings.
WEMBRIC_EXCEPTION(LanguagePackLoadException, Exception);
// A "Culture" text that is not a culture name.
WEMBRIC_EXCEPTION(CultureNotFoundException, Exception);

class LanguagePack {
public:
    // The pack loaded as fallback by LoadWithFallback unless the caller names another.
    static constexpr const char* EnglishFallbackPath = "data/languages/english.lng";
    // Larger files are refused: a pack is a few hundred short texts.
    static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

    // Makes the file the current pack; its "Culture" text, when present, becomes the current
    // culture and a Russian culture installs the Russian character names. A failed load changes
    // nothing.
    static void Load(const std::string& path);
    // Makes the file the fallback pack; its culture is not applied.
    static void LoadFallback(const std::string& path);
    // Loads the current pack, then the fallback pack unless the current culture text is exactly
    // "ru" or "en" (a pack without "Culture" counts as "en"). An earlier fallback stays loaded.
    static void LoadWithFallback(const std::string& path, const std::string& fallbackPath = EnglishFallbackPath);

    // The text of a key with "%1".."%n" replaced by the arguments in turn; throws
    // LanguagePackKeyNotFoundException when neither pack has the key.
    static std::string GetString(std::string_view key, const std::vector<std::string>& arguments = {});
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string GetString(std::string_view key, const Args&... arguments) {
        return GetString(key, std::vector<std::string>{std::string(arguments)...});
    }

    // Names without extension of the "*.lng" files directly in a folder, in name order (capital and
    // small letters alike, see NameOrder.h); a missing folder throws std::filesystem::filesystem_error.
    static std::vector<std::string> GetPackNames(const std::string& folder);

    // Tests: no current and no fallback pack.
    static void Reset();
};

}  // namespace wembric
