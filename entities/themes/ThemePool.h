// The audio-form themes of the game, loaded once at start-up from encrypted theme files and handed
// out by name. A theme's name is its file name without the extension ("default.wth" -> "default").
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/core/Exceptions.h"
#include "framework/forms/AudioFormTheme.h"

namespace wembric {

// GetTheme asked for a name that no loaded theme has.
class ThemeNotFoundException : public Exception {
public:
    explicit ThemeNotFoundException(const std::string& name) : Exception("Theme " + name + " not found") {}
};

// LoadThemes met a theme file whose name is already in the pool.
class DuplicateThemeException : public Exception {
public:
    explicit DuplicateThemeException(const std::string& name)
        : Exception("A theme named " + name + " is already loaded") {}
};

class ThemePool {
public:
    // Folder of the theme files, relative to the program folder.
    static inline std::string DirectoryPath = "data/themes";
    // Extension of the theme files, with its dot.
    static inline std::string FileExtension = ".wth";
    // Password of the theme files; the build's theme password unless a caller sets another.
    static std::string Password;
    // The loaded themes by name; names are compared exactly, case included.
    static inline std::map<std::string, std::shared_ptr<AudioFormTheme>> Themes;

    // Loads every file of DirectoryPath (not its subfolders) whose name ends with FileExtension,
    // in file-name order: decrypted under Password, read as a theme, added under its name. Stops
    // at the first failure and passes it on: a missing folder (std::filesystem::filesystem_error),
    // an unreadable file (std::runtime_error), a file that does not decrypt
    // (EncryptionProvider::DecryptionFailedException, std::invalid_argument when too short), text
    // that is not a theme (json::JsonException), a name already loaded (DuplicateThemeException).
    // Themes loaded before the failure stay.
    static void LoadThemes();
    // The theme of that name; ThemeNotFoundException when none is loaded under it.
    static std::shared_ptr<AudioFormTheme> GetTheme(const std::string& name);

    // Tests: no themes, the settings at their start values.
    static void Reset();
};

}  // namespace wembric
