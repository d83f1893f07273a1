/*
 * Checks ThemePool, a static pool that LoadThemes fills from the files with FileExtension lying
 * directly in DirectoryPath: each is decrypted with Password and parsed into a theme named by the
 * file stem. GetTheme then hands out the stored theme by exact name. The pool's settings and
 * contents are static, so every test resets them and works in a fresh temporary folder. A failing
 * load passes its first exception on and keeps the themes loaded before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeindex>
#include <vector>

#include "VantorelSettings.h"
#include "entities/themes/ThemePool.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/json/Json.h"

namespace wembric {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each sound kind maps element names to files, and Default is the fallback used when no name
// matches, as the dark theme's "other" lookup shows.
const std::string DefaultTheme = R"({"ElementClickSounds": {"Default": "Menu/Click.ogg"}})";
const std::string DarkTheme = R"({"ListMoveSounds": {"Default": "Dark/Move.ogg", "list": "Dark/List.ogg"}})";

// Both the text and the password are turned into raw bytes for the provider.
Bytes Encrypt(const std::string& text, const std::string& password) {
    return EncryptionProvider::Encrypt(Bytes(text.begin(), text.end()), Bytes(password.begin(), password.end()));
}

// Encrypted under the theme password, as the data tool writes the theme files.
Bytes ThemeFile(const std::string& json) { return Encrypt(json, vantorel::settings::ThemePassword); }

// A container that the other password rejects outright: a wrong password is detected by the
// padding check alone, which a few containers in a thousand pass with garbage.
Bytes ThemeFileThatRejects(const std::string& json, const std::string& otherPassword) {
    // The loop relies on each encryption giving a new container. It returns the first one the
    // other password throws on, so the wrong-password case below fails on this file every time
    // rather than by chance.
    for (;;) {
        Bytes file = ThemeFile(json);
        try {
            EncryptionProvider::DecryptString(file, otherPassword);
        } catch (const EncryptionProvider::DecryptionFailedException&) {
            return file;
        }
    }
}

class ThemePoolTest : public ::testing::Test {
protected:
    // Reset clears the static pool before each test, and the new temporary folder becomes
    // DirectoryPath.
    void SetUp() override {
        ThemePool::Reset();
        std::string pattern = (fs::temp_directory_path() / "wembric-themes-XXXXXX").string();
        // mkdtemp rewrites the X's in place in the string's buffer and returns null on failure.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        ThemePool::DirectoryPath = Folder.string();
    }
    void TearDown() override {
        ThemePool::Reset();
        fs::remove_all(Folder);
    }
    void Write(const std::string& name, const Bytes& bytes) {
        // Parent folders are made first so that names with a subfolder can be written.
        fs::create_directories((Folder / name).parent_path());
        // The temporary stream flushes and closes at the end of the statement.
        std::ofstream(Folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }

    fs::path Folder;
};

TEST_F(ThemePoolTest, StartsWithTheGamesFolderExtensionAndThemePassword) {
    ThemePool::Reset();
    EXPECT_EQ(ThemePool::DirectoryPath, "data/themes");
    EXPECT_EQ(ThemePool::FileExtension, ".wth");
    EXPECT_EQ(ThemePool::Password, vantorel::settings::ThemePassword);
    // Twenty-four characters, the same length as wrongPassword below.
    EXPECT_EQ(ThemePool::Password.size(), 24u);
    EXPECT_TRUE(ThemePool::Themes.empty());
}

TEST_F(ThemePoolTest, LoadsOnlyTheThemeFilesOfTheFolderUnderTheirNames) {
    Write("default.wth", ThemeFile(DefaultTheme));
    Write("dark.wth", ThemeFile(DarkTheme));
    Write("readme.txt", Bytes{'h', 'i'});
    Write("old.wth.bak", Bytes(10, 0));
    Write("nested/inner.wth", ThemeFile(DarkTheme));
    fs::create_directories(Folder / "folder.wth");

    ThemePool::LoadThemes();

    // Only the two top-level regular files ending exactly in .wth count: the .txt file, the .bak
    // file, the file in the subfolder and the directory named folder.wth are all skipped.
    ASSERT_EQ(ThemePool::Themes.size(), 2u);
    auto defaultTheme = ThemePool::GetTheme("default");
    // Each theme is found under its file name without the extension.
    EXPECT_EQ(defaultTheme->ElementClickSound("button", true), "Menu/Click.ogg");
    EXPECT_EQ(defaultTheme->ToString(), AudioFormTheme::Parse(DefaultTheme).ToString());
    auto dark = ThemePool::GetTheme("dark");
    EXPECT_EQ(dark->ListMoveSound("list", true), "Dark/List.ogg");
    EXPECT_EQ(dark->ListMoveSound("other", true), "Dark/Move.ogg");
    EXPECT_EQ(ThemePool::GetTheme("default"), defaultTheme) << "handed out, not copied";
}

TEST_F(ThemePoolTest, UnknownNamesAreComparedExactly) {
    Write("default.wth", ThemeFile(DefaultTheme));
    ThemePool::LoadThemes();
    // Each name differs only in case, carries the extension, is empty or has no file. Each one
    // throws with the name in the message.
    for (const char* name : {"Default", "default.wth", "", "dark"}) {
        try {
            ThemePool::GetTheme(name);
            ADD_FAILURE() << name << " was found";
        } catch (const ThemeNotFoundException& failure) {
            EXPECT_EQ(std::string(failure.what()), "Theme " + std::string(name) + " not found");
        }
    }
}

TEST_F(ThemePoolTest, AnotherExtensionAndPasswordCanBeSet) {
    ThemePool::FileExtension = ".theme";
    ThemePool::Password = "another password";
    Write("menu.theme", Encrypt(DefaultTheme, "another password"));
    // Once the extension is .theme, default.wth is skipped, which leaves one theme.
    Write("default.wth", ThemeFile(DefaultTheme));
    ThemePool::LoadThemes();
    ASSERT_EQ(ThemePool::Themes.size(), 1u);
    EXPECT_EQ(ThemePool::GetTheme("menu")->ElementClickSound("x", true), "Menu/Click.ogg");
}

struct LoadFailureCase {
    std::string Description;
    std::vector<std::pair<std::string, Bytes>> Files;
    std::type_index Type;
    std::string Message;  // empty: the library's own
    // Defaults to the theme password; only the wrong-password case overrides it.
    std::string Password = vantorel::settings::ThemePassword;
};

TEST_F(ThemePoolTest, LoadingStopsAtTheFirstFailureAndPassesItOn) {
    Bytes damaged = ThemeFile(DefaultTheme);
    // One flipped bit inside the container.
    damaged[60] ^= 0x01;
    // Counting the letters and five zeros gives 24 characters.
    const std::string wrongPassword = "NotTheThemePassword00000";
    const LoadFailureCase cases[] = {
        {"wrong password",
         {{"a.wth", Encrypt(DarkTheme, wrongPassword)}, {"b.wth", ThemeFileThatRejects(DefaultTheme, wrongPassword)}},
         typeid(EncryptionProvider::DecryptionFailedException),
         "Data decryption failed. Invalid key",
         wrongPassword},
        {"damaged file",
         {{"a.wth", ThemeFile(DarkTheme)}, {"b.wth", damaged}},
         typeid(EncryptionProvider::DecryptionFailedException),
         "Cipher data integrity breached."},
        {"file too short to hold a tag", {{"a.wth", ThemeFile(DarkTheme)}, {"b.wth", Bytes(20, 7)}},
         typeid(std::invalid_argument), ""},
        {"text that is not a theme", {{"a.wth", ThemeFile(DarkTheme)}, {"b.wth", ThemeFile("[1, 2]")}},
         typeid(json::JsonException), ""},
        {"text that is not JSON", {{"a.wth", ThemeFile(DarkTheme)}, {"b.wth", ThemeFile("{\"ListMoveSounds\": ")}},
         typeid(json::JsonException), ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Description);
        // TearDown followed by SetUp gives each case an empty pool and a fresh folder.
        TearDown();
        SetUp();
        for (const auto& [name, bytes] : test.Files) Write(name, bytes);
        ThemePool::Password = test.Password;
        try {
            ThemePool::LoadThemes();
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& failure) {
            // type_index compares the exact dynamic type, so an exception of a derived type would
            // not match.
            EXPECT_EQ(std::type_index(typeid(failure)), test.Type) << failure.what();
            if (!test.Message.empty()) {
                EXPECT_EQ(std::string(failure.what()), test.Message);
            }
        }
        // This relies on a.wth being read before b.wth.
        EXPECT_EQ(ThemePool::Themes.size(), 1u) << "the file listed before the failure stays loaded";
        EXPECT_TRUE(ThemePool::Themes.contains("a"));
    }
}

TEST_F(ThemePoolTest, ANameAlreadyInThePoolFailsAndKeepsTheLoadedTheme) {
    Write("default.wth", ThemeFile(DefaultTheme));
    ThemePool::LoadThemes();
    auto first = ThemePool::GetTheme("default");
    // Overwriting the same file and loading again tries to add the name default a second time.
    Write("default.wth", ThemeFile(DarkTheme));
    try {
        ThemePool::LoadThemes();
        ADD_FAILURE() << "loaded twice";
    } catch (const DuplicateThemeException& failure) {
        EXPECT_EQ(std::string(failure.what()), "A theme named default is already loaded");
    }
    EXPECT_EQ(ThemePool::GetTheme("default"), first);
}

TEST_F(ThemePoolTest, AMissingFolderFails) {
    ThemePool::DirectoryPath = (Folder / "missing").string();
    EXPECT_THROW(ThemePool::LoadThemes(), fs::filesystem_error);
    EXPECT_TRUE(ThemePool::Themes.empty());
}

}  // namespace
}  // namespace wembric
