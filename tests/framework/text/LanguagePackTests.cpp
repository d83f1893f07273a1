/*
 * Drives the static LanguagePack loader with JSON packs written into a per-test temporary folder.
 * Each pack is loaded as the current or fallback pack and queried through GetString. The tests
 * cover token replacement, fallback lookup, the UI culture and CharacterNames table a pack
 * installs, refused packs, and folder listing. LanguagePack, CharacterNames and the UI culture are
 * process-wide state, so the fixture resets all three before and after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/core/Culture.h"
#include "framework/text/CharacterNames.h"
#include "framework/text/LanguagePack.h"

namespace wembric {
namespace {

namespace fs = std::filesystem;

// Fixture owning one scratch folder per test.
class LanguagePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so separate runs and separate
        // tests never share files. remove_all clears anything left by an earlier run that did not
        // reach TearDown.
        folder_ = fs::temp_directory_path() / ("wembric_text_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Resetting the static state keeps tests independent of their order. "en" is the baseline
        // that the culture checks start from.
        LanguagePack::Reset();
        CharacterNames::Reset();
        Culture::SetCurrentUICulture("en");
    }

    void TearDown() override {
        LanguagePack::Reset();
        CharacterNames::Reset();
        Culture::SetCurrentUICulture("en");
        fs::remove_all(folder_);
    }

    // Writes in binary so the bytes reach the loader unchanged. The temporary stream closes at the
    // end of the statement, so the file is complete before its full path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The exact message LanguagePackKeyNotFoundException must carry.
    static std::string KeyNotFound(const std::string& key) {
        return "Language pack string with key " + key +
               " doesn't exist in the current language pack or in fallback language pack if specified.";
    }

    // Uses try/catch instead of EXPECT_THROW so the message can be compared too. Reaching
    // ADD_FAILURE means GetString returned normally.
    static void ExpectKeyNotFound(const std::string& key) {
        try {
            LanguagePack::GetString(key);
            ADD_FAILURE() << "no failure for " << key;
        } catch (const LanguagePackKeyNotFoundException& failure) {
            EXPECT_EQ(failure.what(), KeyNotFound(key));
        }
    }

    fs::path folder_;
};

// One replacement case: pack text, arguments for %1, %2 and so on, and the expected result.
struct ArgumentCase {
    const char* Text;
    std::vector<std::string> Arguments;
    const char* Expected;
};

// Arguments are applied in turn to the result so far. In {"%1", {"%2", "y"}}, %1 first becomes
// "%2", which the second argument then turns into "y". "%1%1" with argument "%1" stays "%1%1". An
// empty argument removes its token, and tokens without arguments are left as written.
TEST_F(LanguagePackTest, ReplacesNumberedTokensInTurn) {
    const std::vector<ArgumentCase> cases{
        {"Level %1 of %2", {"3", "10"}, "Level 3 of 10"},
        {"%1 and %1", {"x"}, "x and x"},
        {"%1", {"%2", "y"}, "y"},
        {"Plain %1 %2", {}, "Plain %1 %2"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"Gone %1.", {""}, "Gone ."},
        {"%1%1", {"%1"}, "%1%1"},
    };
    for (const auto& c : cases) {
        Write("pack.lng", "{\"T\": " + std::string("\"") + c.Text + "\"}");
        LanguagePack::Load((folder_ / "pack.lng").string());
        EXPECT_EQ(LanguagePack::GetString("T", c.Arguments), c.Expected) << c.Text;
    }
    // The last pack loaded in the loop holds "%1%1", so the single-argument overload gives "xx".
    // The variadic overload then accepts mixed const char* and std::string arguments.
    EXPECT_EQ(LanguagePack::GetString("T", "x"), "xx");
    Write("pack.lng", R"({"T": "%1 of %2"})");
    LanguagePack::Load((folder_ / "pack.lng").string());
    EXPECT_EQ(LanguagePack::GetString("T", "1", std::string("2")), "1 of 2");
}

// The own pack wins and the fallback fills keys it lacks, with a null member counted as lacking.
// Keys are case-sensitive, so "own" is missing. "Culture" is readable like any string, and loading
// the fallback leaves the culture at "cs".
TEST_F(LanguagePackTest, FallbackServesMissingAndNullKeys) {
    LanguagePack::Load(Write("cs.lng", R"({"Culture": "cs", "Own": "Vlastní", "Nulled": null})"));
    LanguagePack::LoadFallback(Write("english.lng", R"({"Culture": "en", "Own": "Own", "Only": "Fallback", "Nulled": "From fallback"})"));
    EXPECT_EQ(LanguagePack::GetString("Own"), "Vlastní");
    EXPECT_EQ(LanguagePack::GetString("Only"), "Fallback");
    EXPECT_EQ(LanguagePack::GetString("Nulled"), "From fallback");
    EXPECT_EQ(LanguagePack::GetString("Culture"), "cs");
    ExpectKeyNotFound("Missing");
    ExpectKeyNotFound("own");
    EXPECT_EQ(Culture::CurrentUICulture(), "cs");
}

TEST_F(LanguagePackTest, NullMemberWithoutFallbackIsMissing) {
    LanguagePack::Load(Write("pack.lng", R"({"Nulled": null})"));
    ExpectKeyNotFound("Nulled");
}

// The last duplicate wins even against null: N ends missing, while M recovers with "y".
TEST_F(LanguagePackTest, ARepeatedKeyTakesItsLastValue) {
    LanguagePack::Load(Write("pack.lng", R"({"A": "first", "B": "b", "A": "last", "N": "x", "N": null, "M": null, "M": "y"})"));
    EXPECT_EQ(LanguagePack::GetString("A"), "last");
    EXPECT_EQ(LanguagePack::GetString("B"), "b");
    EXPECT_EQ(LanguagePack::GetString("M"), "y");
    ExpectKeyNotFound("N");
}

struct FallbackCase {
    const char* Pack;
    bool LoadsFallback;
};

// English is added for "de", "cs" and "ru-RU", but not for exactly "ru", "en", or a pack with no
// Culture. Reset runs per case so an earlier fallback cannot answer.
TEST_F(LanguagePackTest, LoadWithFallbackAddsEnglishUnlessRussianOrEnglish) {
    std::string english = Write("english.lng", R"({"Culture": "en", "OnlyEnglish": "English text"})");
    const std::vector<FallbackCase> cases{
        {R"({"Culture": "de", "Hallo": "Hallo"})", true},
        {R"({"Culture": "cs"})", true},
        {R"({"Culture": "ru-RU"})", true},
        {R"({"Culture": "ru"})", false},
        {R"({"Culture": "en"})", false},
        {R"({"Hallo": "no culture"})", false},
    };
    for (const auto& c : cases) {
        LanguagePack::Reset();
        LanguagePack::LoadWithFallback(Write("chosen.lng", c.Pack), english);
        if (c.LoadsFallback) {
            EXPECT_EQ(LanguagePack::GetString("OnlyEnglish"), "English text") << c.Pack;
        } else {
            ExpectKeyNotFound("OnlyEnglish");
        }
    }
}

// A UTF-8 BOM is accepted. A pack without Culture keeps the previous culture and table.
// "SR-latn-rs" is normalized to "sr-Latn-RS" and still installs the Russian names.
TEST_F(LanguagePackTest, CultureFollowsThePackThatNamesOne) {
    LanguagePack::Load(Write("ru.lng", "\xEF\xBB\xBF{\"Culture\": \"ru-RU\", \"Hi\": \"Привет\"}"));
    EXPECT_EQ(Culture::CurrentUICulture(), "ru-RU");
    EXPECT_EQ(CharacterNames::Current(), &CharacterNames::Russian());
    EXPECT_EQ(LanguagePack::GetString("Hi"), "Привет");

    LanguagePack::Load(Write("plain.lng", R"({"Hi": "Hello"})"));
    EXPECT_EQ(Culture::CurrentUICulture(), "ru-RU");
    EXPECT_EQ(CharacterNames::Current(), &CharacterNames::Russian());

    LanguagePack::Load(Write("sr.lng", R"({"Culture": "SR-latn-rs"})"));
    EXPECT_EQ(Culture::CurrentUICulture(), "sr-Latn-RS");
    EXPECT_EQ(CharacterNames::Current(), &CharacterNames::Russian());
}

TEST_F(LanguagePackTest, OtherCulturesInstallNoCharacterNames) {
    LanguagePack::Load(Write("tr.lng", R"({"Culture": "tr"})"));
    EXPECT_EQ(Culture::CurrentUICulture(), "tr");
    EXPECT_EQ(CharacterNames::Current(), nullptr);
}

struct BadPackCase {
    const char* Name;
    std::string Text;
};

// Each bad text must fail through both Load and LoadFallback. TextAfterANul keeps 19 bytes, so the
// pack fails rather than being read only up to the NUL. A malformed Culture throws
// CultureNotFoundException, and the closing checks show that neither "Kept" nor the culture
// changed.
TEST_F(LanguagePackTest, BadPacksFailAndChangeNothing) {
    LanguagePack::Load(Write("good.lng", R"({"Culture": "cs", "Kept": "yes"})"));
    const std::vector<BadPackCase> cases{
        {"Array", "[\"a\"]"},
        {"NumberMember", R"({"A": 1})"},
        {"ObjectMember", R"({"A": {}})"},
        {"Comment", "{\"A\": \"a\" // note\n}"},
        {"TrailingComma", R"({"A": "a",})"},
        {"Empty", ""},
        {"NullDocument", "null"},
        {"TextDocument", "\"a\""},
        {"ArrayMember", R"({"A": ["a"]})"},
        {"BooleanMember", R"({"A": true})"},
        {"TextAfterANul", std::string("{\"A\": \"a\"}\0{\"B\": 1}", 19)},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(LanguagePack::Load(Write("bad.lng", c.Text)), LanguagePackLoadException) << c.Name;
        EXPECT_THROW(LanguagePack::LoadFallback(Write("bad.lng", c.Text)), LanguagePackLoadException) << c.Name;
    }
    EXPECT_THROW(LanguagePack::Load((folder_ / "absent.lng").string()), LanguagePackLoadException);
    for (const char* culture : {"not a culture", "e", "en-", "en--US", "toolonglanguage", "en-US!"}) {
        EXPECT_THROW(LanguagePack::Load(Write("bad.lng", std::string("{\"Culture\": \"") + culture + "\", \"Kept\": \"no\"}")),
                     CultureNotFoundException)
            << culture;
    }
    EXPECT_EQ(LanguagePack::GetString("Kept"), "yes");
    EXPECT_EQ(Culture::CurrentUICulture(), "cs");
}

// Only regular ".lng" files directly in the folder count, and their names are returned without the
// extension. A directory named "folder.lng" and subfolder files are skipped, and a missing folder
// throws.
TEST_F(LanguagePackTest, PackNamesAreTheLngFilesOfTheFolderOnly) {
    Write("english.lng", "{}");
    Write("russian.lng", "{}");
    Write("notes.txt", "");
    Write("backup.lng.bak", "");
    fs::create_directories(folder_ / "sub");
    Write("sub/hidden.lng", "{}");
    fs::create_directories(folder_ / "folder.lng");
    auto names = LanguagePack::GetPackNames(folder_.string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"english", "russian"}));
    EXPECT_THROW(LanguagePack::GetPackNames((folder_ / "missing").string()), fs::filesystem_error);
}

// The language menu lists the packs in this order: by name, capital and small letters alike, so a
// player hears the same list on every machine whatever order the folder keeps.
TEST_F(LanguagePackTest, PackNamesComeInNameOrderWhateverTheCase) {
    const std::vector<std::string> sorted{"arabic", "Czech", "czech", "English", "indonesian", "Russian", "serbian",
                                          "turkish"};
    // Made in name order: folders that list newest first, or by hash, do not give it back.
    for (const auto& name : sorted) Write(name + ".lng", "{}");
    // The result is compared without sorting, so GetPackNames must do the ordering itself.
    EXPECT_EQ(LanguagePack::GetPackNames(folder_.string()), sorted);
}

// The table has 564 rows, covering the full 256-cell braille block U+2800 to U+28FF and 39
// characters below 0x80. Russian() returns the same object on every call.
TEST(CharacterNames, RussianTableHasItsTellingRows) {
    const auto& table = CharacterNames::Russian();
    EXPECT_EQ(table.size(), 564u);
    const std::vector<std::pair<char16_t, std::string>> rows{
        {u'\0', "пусто"},         {u'\n', "перевод строки"},       {u'\t', "таб"},
        {u'$', "доллар"},         {u'@', "собака"},                {u'#', "решётка"},
        {u'\u20AC', "евро"},      {u'\u20B9', "рупия"},            {u'\u20BD', "рубль"},
        {u'\u20B4', "гривна"},    {u'\u2190', "стрелка влево"},    {u'\u2192', "стрелка вправо"},
        {u'\u2663', "закрашенные трефы"}, {u'\u2666', "закрашенные бубны"},
        {u'\u2800', "брайлевский пробел"}, {u'\u2801', "брайлевская точка один"},
        {u'\u28FF', "брайлевское восьмиточие"}, {u'\u2803', "брайлевские точки один два"},
        {u'\u2880', "брайлевские точки восемь"}, {u'\u2000', "пробел"}, {u'\u3000', "пробел"},
    };
    for (const auto& [character, name] : rows) {
        auto found = table.find(character);
        ASSERT_NE(found, table.end()) << static_cast<int>(character);
        EXPECT_EQ(found->second, name);
    }
    auto braille = std::count_if(table.begin(), table.end(), [](const auto& row) { return row.first >= 0x2800 && row.first <= 0x28FF; });
    EXPECT_EQ(braille, 256);
    auto ascii = std::count_if(table.begin(), table.end(), [](const auto& row) { return row.first < 0x80; });
    EXPECT_EQ(ascii, 39);
    EXPECT_EQ(&CharacterNames::Russian(), &table);
}

}  // namespace
}  // namespace wembric
