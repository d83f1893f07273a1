/*
 * Tests NumberNotation's formatting of numbers under each registered notation and under no
 * notation, across several UI cultures. The chosen notation and the culture are process-wide state
 * that Format reads. So the fixture resets the registry, registers the four default notations and
 * sets the culture to "en" before each test, and restores both afterward. The cases cover the
 * threshold below which every notation writes plainly, rounding that carries a value over a unit,
 * the suffix tables, display names from a language pack, and rejection of rounding outside its
 * range.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "entities/notation/NumberNotation.h"
#include "entities/notation/SuffixNotation.h"
#include "framework/core/Culture.h"
#include "framework/text/LanguagePack.h"

namespace wembric {
namespace {

// Notation indices in the order AddDefaultNotations registers them; -1 means no notation is
// chosen.
constexpr int Plain = -1;
constexpr int Standard = 0;
constexpr int Letter = 1;
constexpr int Scientific = 2;
constexpr int Engineering = 3;

class NumberNotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        NumberNotation::Reset();
        NumberNotation::AddDefaultNotations();
        Culture::SetCurrentUICulture("en");
    }
    void TearDown() override {
        NumberNotation::Reset();
        Culture::SetCurrentUICulture("en");
    }
};

// One call to Format, made after setting the culture and notation.
struct FormatCase {
    int Notation;
    double Value;
    int Rounding;
    std::string Culture;
    std::string Expected;
};

TEST_F(NumberNotationTest, FormatsEveryNotationExactly) {
    // Above the threshold, the part before the suffix or exponent keeps at most two decimals and
    // is cut, not rounded up: 999999 gives 999.99K, and 99999 gives 9.99e+4. Past the last
    // Standard suffix, at 1e306, the plain number text is written instead.
    const FormatCase cases[] = {
        // No notation chosen: the general number text of the rounded value.
        {Plain, 123456789, 0, "en", "123456789"},
        {Plain, 1234.9, 0, "en", "1234"},
        {Plain, -2.5, 0, "en", "-2"},
        {Plain, 0.125, 2, "en", "0.12"},
        {Plain, 0.375, 2, "en", "0.38"},
        {Plain, 2.5, 0, "en", "2"},
        {Plain, 0, 0, "en", "0"},
        {Plain, -0.5, 0, "en", "0"},
        {Plain, 1e15, 0, "en", "1E+15"},
        {Plain, 123456789012345678901.0, 0, "en", "1.2345678901234568E+20"},
        {Plain, 0.0001, 15, "en", "0.0001"},
        {Plain, 0.00001, 15, "en", "1E-05"},
        {Plain, 0.125, 2, "cs", "0,12"},
        {Plain, 9999.996, 2, "en", "10000"},
        // Below the threshold every notation writes plainly.
        {Standard, 9999, 0, "en", "9999"},
        {Standard, -9999, 0, "en", "-9999"},
        {Standard, 9999.9, 0, "en", "9999"},
        {Standard, 0, 0, "en", "0"},
        {Scientific, 1234.5, 1, "en", "1234.5"},
        // Rounding happens before the threshold test, so it can carry a value over a unit.
        {Standard, 9999.996, 2, "en", "10K"},
        {Scientific, -9999.999, 2, "en", "1e-4"},
        {Standard, 999999.996, 2, "en", "1M"},
        {Standard, 999999.996, 0, "en", "999.99K"},
        // Standard suffixes.
        {Standard, 10000, 0, "en", "10K"},
        {Standard, 10000.5, 0, "en", "10K"},
        {Standard, -10000.7, 0, "en", "-10K"},
        {Standard, 15000, 0, "en", "15K"},
        {Standard, 1234567, 0, "en", "1.23M"},
        {Standard, -2500000, 0, "en", "-2.5M"},
        {Standard, 999999, 0, "en", "999.99K"},
        {Standard, 1150000, 0, "en", "1.14M"},
        {Standard, 1e6, 0, "en", "1M"},
        {Standard, 1e9, 0, "en", "1B"},
        {Standard, 2e12, 0, "en", "2T"},
        {Standard, 999999999999999, 0, "en", "999.99T"},
        {Standard, 1e33, 0, "en", "1Dc"},
        {Standard, 1e36, 0, "en", "1UDc"},
        {Standard, 1e63, 0, "en", "1Vg"},
        {Standard, 1e303, 0, "en", "1Ct"},
        {Standard, 1e306, 0, "en", "1E+306"},
        {Standard, 1500000, 0, "cs", "1,5M"},
        {Standard, 1500000, 0, "ru-RU", "1,5M"},
        {Standard, 1500000, 0, "en-US", "1.5M"},
        // Letter suffixes.
        {Letter, 10000, 0, "en", "10a"},
        {Letter, 5e15, 0, "en", "5e"},
        {Letter, 1.5e78, 0, "en", "1.5z"},
        {Letter, 1e81, 0, "en", "1aa"},
        {Letter, 1e159, 0, "en", "1ba"},
        {Letter, 1e240, 0, "en", "1cb"},
        {Letter, 1e303, 0, "en", "1cw"},
        {Letter, -1234567, 0, "tr", "-1,23b"},
        // Scientific: the sign after the e is the sign of the number.
        {Scientific, 10000, 0, "en", "1e+4"},
        {Scientific, 150000, 0, "en", "1.5e+5"},
        {Scientific, -150000, 0, "en", "1.5e-5"},
        {Scientific, 99999, 0, "en", "9.99e+4"},
        {Scientific, 123456, 0, "en", "1.23e+5"},
        {Scientific, 1.2e10, 0, "en", "1.2e+10"},
        {Scientific, 999999999999999, 0, "en", "9.99e+14"},
        {Scientific, 150000, 0, "sr-Latn-RS", "1,5e+5"},
        // Engineering: powers of 10 that are multiples of 3.
        {Engineering, 10000, 0, "en", "10e+3"},
        {Engineering, 15000, 0, "en", "15e+3"},
        {Engineering, 1234567, 0, "en", "1.23e+6"},
        {Engineering, -2500000, 0, "en", "2.5e-6"},
        {Engineering, 999999, 0, "en", "999.99e+3"},
        {Engineering, 1.5e20, 0, "id", "150e+18"},
    };
    // Nothing resets the culture or notation between cases, so every case sets both.
    for (const auto& c : cases) {
        Culture::SetCurrentUICulture(c.Culture);
        NumberNotation::SetNotation(c.Notation);
        EXPECT_EQ(NumberNotation::Format(c.Value, c.Rounding), c.Expected)
            << "notation " << c.Notation << ", value " << c.Value << ", rounding " << c.Rounding
            << ", culture " << c.Culture;
    }
}

TEST_F(NumberNotationTest, RejectsRoundingOutsideZeroToFifteen) {
    // Values below zero and above fifteen must each throw InvalidRoundingException.
    for (int rounding : {-1, 16, 100}) {
        try {
            NumberNotation::Format(1, rounding);
            ADD_FAILURE() << "rounding " << rounding << " was accepted";
        } catch (const InvalidRoundingException& failure) {
            EXPECT_STREQ(failure.what(),
                         "The rounding number mast be zero or greater, and must be les than 15");
        }
    }
    // Fifteen is still accepted.
    EXPECT_EQ(NumberNotation::Format(0.5, 15), "0.5");
}

TEST_F(NumberNotationTest, SetNotationClampsToTheList) {
    // SetNotation clamps: any index past the last becomes 3, and any index below -1 becomes -1.
    const std::pair<int, int> cases[] = {{7, 3}, {-5, -1}, {2, 2}, {0, 0}, {-1, -1}};
    for (auto [given, chosen] : cases) {
        NumberNotation::SetNotation(given);
        EXPECT_EQ(NumberNotation::CurrentNotationIndex, chosen) << "given " << given;
    }
    NumberNotation::Reset();
    NumberNotation::SetNotation(0);
    EXPECT_EQ(NumberNotation::CurrentNotationIndex, -1);
    // After Reset the list is empty, so even 0 clamps to -1 and Format writes plainly.
    EXPECT_EQ(NumberNotation::Format(15000, 0), "15000");
}

TEST_F(NumberNotationTest, RegistersTheFourNotationsInOrder) {
    // Exactly four notations, in the order the index constants above assume.
    ASSERT_EQ(NumberNotation::Notations.size(), 4u);
    const char* keys[] = {"NumberNotationsStandard", "NumberNotationsLetter", "NumberNotationsScientific",
                          "NumberNotationsEngineering"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(NumberNotation::Notations[i]->NameKey(), keys[i]);
    EXPECT_EQ(NumberNotation::EmptyNotationNameKey, "NumberNotationsEmpty");
    // Values whose rounded size is below this threshold are written plainly by every notation, so
    // -9999 stays plain while -10000.7 becomes -10K.
    EXPECT_EQ(NumberNotation::NotationThreshold, 10000);
    EXPECT_EQ(NumberNotation::DefaultRounding, 0);
}

TEST_F(NumberNotationTest, DisplayNamesComeFromTheLanguagePack) {
    std::string folder = (std::filesystem::temp_directory_path() / "wembric-notation-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer with a unique name and
    // creates that folder.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::string pack = folder + "/english.lng";
    // The pack has no Engineering key, so that notation's name lookup throws below.
    std::ofstream(pack) << R"({"NumberNotationsStandard": "Standard", "NumberNotationsLetter": "Letters",)"
                        << R"( "NumberNotationsScientific": "Scientific"})";
    LanguagePack::Load(pack);
    EXPECT_EQ(NumberNotation::Notations[0]->ToString(), "Standard");
    EXPECT_EQ(NumberNotation::Notations[1]->ToString(), "Letters");
    EXPECT_EQ(NumberNotation::Notations[2]->ToString(), "Scientific");
    EXPECT_THROW(NumberNotation::Notations[3]->ToString(), LanguagePackKeyNotFoundException);
    // Unloads the pack so later tests do not see these names.
    LanguagePack::Reset();
    std::filesystem::remove_all(folder);
}

TEST_F(NumberNotationTest, SuffixTablesCoverPowersZeroToOneHundredOne) {
    StandardNotation standard;
    // Built directly, outside the registry.
    LetterNotation letter;
    const std::pair<int, const char*> standardCases[] = {
        {0, ""},       {1, "K"},      {10, "No"},     {11, "Dc"},      {12, "UDc"}, {20, "NoDc"},
        {21, "Vg"},    {45, "QaQaG"}, {71, "SpG"},    {100, "NoNoG"},  {101, "Ct"}};
    const std::pair<int, const char*> letterCases[] = {
        {0, ""}, {1, "a"}, {26, "z"}, {27, "aa"}, {52, "az"}, {53, "ba"}, {78, "bz"}, {79, "ca"}, {101, "cw"}};
    for (const auto* notation : {static_cast<const SuffixNotation*>(&standard),
                                 static_cast<const SuffixNotation*>(&letter)}) {
        // Each table has 102 entries keyed 0 through 101, where key p is the suffix for 10^(3p):
        // 10000 is p = 1 (K), and 1e81 is p = 27 (aa).
        EXPECT_EQ(notation->Suffixes().size(), 102u);
        EXPECT_EQ(notation->Suffixes().begin()->first, 0);
        EXPECT_EQ(notation->Suffixes().rbegin()->first, 101);
    }
    for (auto [power, suffix] : standardCases) EXPECT_EQ(standard.Suffixes().at(power), suffix) << power;
    // Letter suffixes run a to z, then two letters with the second one cycling: 27 is aa, 52 is
    // az, 53 is ba.
    for (auto [power, suffix] : letterCases) EXPECT_EQ(letter.Suffixes().at(power), suffix) << power;
}

TEST_F(NumberNotationTest, NotationsCalledDirectlyHandleSmallValuesAndZero) {
    const std::tuple<int, double, const char*> cases[] = {
        {Standard, 0, "0"}, {Standard, 0.5, "0.5"}, {Standard, 0.0005, "0.0005"},
        {Letter, 12.345, "12.34"}, {Scientific, 0, "0"}, {Engineering, 0, "0"}, {Engineering, 2, "2e+0"}};
    for (auto [index, value, expected] : cases) {
        // Called on the notation itself, Format applies no threshold: Engineering writes 2 as
        // 2e+0, while Standard's empty suffix for power 0 leaves 0.5 plain, and Letter cuts 12.345
        // to 12.34.
        EXPECT_EQ(NumberNotation::Notations[index]->Format(value), expected) << index << " " << value;
    }
}

}  // namespace
}  // namespace wembric
