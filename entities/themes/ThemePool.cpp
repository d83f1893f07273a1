/*
 * Loads the audio-form themes from a folder of encrypted files into a shared map keyed by name,
 * and serves lookups from it. LoadThemes lists the matching files, reads each one as bytes,
 * decrypts it with the password, parses the text and inserts the theme. GetTheme only reads the
 * map, and Reset restores the folder, extension, password and an empty map for tests.
 */
#include "entities/themes/ThemePool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"

namespace wembric {

namespace fs = std::filesystem;

// Set during static initialisation from the build setting; Reset assigns the same value again.
std::string ThemePool::Password = vantorel::settings::ThemePassword;

namespace {

// The theme files of the folder, sorted by name so that a duplicate is reported the same way on
// every file system.
std::vector<fs::path> ListThemeFiles(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // The match is case-sensitive, so "Dark.WTH" is skipped, and a file named just ".wth"
        // would load under the empty name.
        if (entry.path().filename().string().ends_with(extension)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadAllBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("Could not read the theme file " + path.string());
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) throw std::runtime_error("Could not read the theme file " + path.string());
    return bytes;
}

}  // namespace

void ThemePool::LoadThemes() {
    for (const fs::path& file : ListThemeFiles(DirectoryPath, FileExtension)) {
        std::string fileName = file.filename().string();
        std::string name = fileName.substr(0, fileName.size() - FileExtension.size());
        std::string json = EncryptionProvider::DecryptString(ReadAllBytes(file), Password);
        auto theme = std::make_shared<AudioFormTheme>(AudioFormTheme::Parse(json));
        // emplace never replaces an entry: when the name is taken, its second member is false and
        // loading stops, leaving the earlier themes in place.
        if (!Themes.emplace(name, std::move(theme)).second) throw DuplicateThemeException(name);
    }
}

std::shared_ptr<AudioFormTheme> ThemePool::GetTheme(const std::string& name) {
    auto theme = Themes.find(name);
    if (theme == Themes.end()) throw ThemeNotFoundException(name);
    return theme->second;
}

void ThemePool::Reset() {
    Themes.clear();
    DirectoryPath = "data/themes";
    FileExtension = ".wth";
    Password = vantorel::settings::ThemePassword;
}

}  // namespace wembric
