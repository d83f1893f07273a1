/*
 * Fills the suffix tables of the standard and letter notations and formats through them. Format
 * takes the value's power of 1000 and looks it up in the table the constructor filled. It divides
 * by 1000 to that power, truncates to two decimals and appends the suffix. A power with no entry
 * (above 101, negative for small fractions, or NoPower for zero) falls back to the general form.
 */
#include "entities/notation/SuffixNotation.h"

#include <array>
#include <cmath>

#include "entities/notation/NotationMath.h"
#include "framework/forms/NumberText.h"

namespace wembric {

namespace {

constexpr int LastPower = 101;
constexpr std::array<const char*, 11> FirstStandard = {"",   "K",  "M",  "B",  "T", "Qa",
                                                      "Qi", "Sx", "Sp", "Oc", "No"};
constexpr std::array<const char*, 10> UnitPrefixes = {"",   "U",  "D",  "T",  "Qa",
                                                     "Qi", "Sx", "Sp", "Oc", "No"};
constexpr std::array<const char*, 9> Groups = {"Dc",  "Vg",  "Tg",  "QaG", "QiG",
                                              "SxG", "SpG", "OcG", "NoG"};
constexpr int FirstGroupPower = 11;
constexpr int LetterCount = 26;

}  // namespace

std::string SuffixNotation::Format(double value) const {
    int power = NotationMath::PowerOf1000(value);
    auto suffix = suffixes_.find(power);
    if (suffix == suffixes_.end()) return NumberText::General(value);
    // Example: 1234567 has power 2, 1.234567 truncates to 1.23 and the text is "1.23M".
    double mantissa = NotationMath::TruncateTwoDecimals(value / std::pow(1000.0, power));
    return NumberText::TwoDecimals(mantissa) + suffix->second;
}

StandardNotation::StandardNotation() {
    // Powers 0 to 10 come straight from FirstStandard; power 0 has an empty suffix, so magnitudes
    // under 1000 get none.
    for (int p = 0; p < static_cast<int>(FirstStandard.size()); ++p) suffixes_[p] = FirstStandard[p];
    for (int p = FirstGroupPower; p < LastPower; ++p) {
        int n = p - FirstGroupPower;
        // n runs from 0 to 89 for powers 11 to 100. The unit prefix cycles every power and the
        // group changes every ten: 11 is "Dc", 12 "UDc", 21 "Vg", and 100 (n = 89) is "NoNoG".
        suffixes_[p] = std::string(UnitPrefixes[n % 10]) + Groups[n / 10];
    }
    suffixes_[LastPower] = "Ct";
}

LetterNotation::LetterNotation() {
    suffixes_[0] = "";
    for (int p = 1; p <= LetterCount; ++p) suffixes_[p] = std::string(1, static_cast<char>('a' + p - 1));
    for (int p = LetterCount + 1; p <= LastPower; ++p) {
        int n = p - LetterCount - 1;
        // n runs from 0 to 74 for powers 27 to 101: 27 is "aa", 52 (n = 25) is "az", 53 is "ba",
        // and 101 (n = 74) is "cw".
        suffixes_[p] = {static_cast<char>('a' + n / LetterCount), static_cast<char>('a' + n % LetterCount)};
    }
}

}  // namespace wembric
