#include "framework/forms/TextCompare.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/unicode/Utf8.h"

namespace wembric {

namespace {

// Base letters of the lower-case Latin-1 letters U+00E0..U+00FF ('\0': a letter of its own).
constexpr std::string_view Latin1Bases("aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y", 32);
// Base letters of U+0100..U+017F, upper and lower case alike.
constexpr std::string_view LatinExtendedBases(
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii\0\0jjkkkllllllllllnnnnnnnnnoooooo\0\0"
    "rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs",
    128);

std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();) points.push_back(utf8::DecodeNext(text, i));
    return points;
}

// The lower-case form of the letters of the Latin, Greek and Cyrillic blocks.
char32_t Fold(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool upper = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The letter without its accent: é and ě sort with e, ё with е.
char32_t Base(char32_t folded) {
    char base = 0;
    if (folded >= 0xE0 && folded <= 0xFF) base = Latin1Bases[folded - 0xE0];
    if (folded >= 0x100 && folded <= 0x17F) base = LatinExtendedBases[folded - 0x100];
    if (base != 0) return static_cast<char32_t>(base);
    return folded == 0x451 ? 0x435 : folded;
}

// Spaces, then punctuation, then symbols, then digits, then letters and everything else.
int Group(char32_t c) {
    if (c < 0x80) {
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') return 0;
        if (c >= U'0' && c <= U'9') return 3;
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return 4;
        std::string_view symbols = "$+<=>^`|~";
        return symbols.find(static_cast<char>(c)) != std::string_view::npos ? 2 : 1;
    }
    if (c == 0xA0 || (c >= 0x2000 && c <= 0x200A)) return 0;
    return 4;
}

int Order(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The first difference of one strength between two texts of equal length, or 0.
template <class Weigh>
int FirstDifference(const std::vector<char32_t>& left, const std::vector<char32_t>& right, Weigh weigh) {
    for (size_t i = 0; i < left.size(); ++i) {
        if (int order = weigh(left[i], right[i]); order != 0) return order;
    }
    return 0;
}

}  // namespace

// Three strengths, as culture-aware orders have them: the base letters (with their groups) over
// the whole text first, then accents (plain before accented), then letter case (lower first).
int TextCompare::Compare(std::string_view a, std::string_view b) {
    auto left = CodePoints(a);
    auto right = CodePoints(b);
    size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        char32_t x = Base(Fold(left[i]));
        char32_t y = Base(Fold(right[i]));
        if (int group = Order(Group(x), Group(y)); group != 0) return group;
        if (x != y) return Order(x, y);
    }
    if (left.size() != right.size()) return Order(left.size(), right.size());
    int accents = FirstDifference(left, right, [](char32_t x, char32_t y) {
        char32_t fx = Fold(x), fy = Fold(y);
        if (fx == fy) return 0;
        bool plainX = Base(fx) == fx, plainY = Base(fy) == fy;
        return plainX != plainY ? (plainX ? -1 : 1) : Order(fx, fy);
    });
    if (accents != 0) return accents;
    return FirstDifference(left, right, [](char32_t x, char32_t y) {
        if (x == y) return 0;
        return Fold(x) == x ? -1 : 1;
    });
}

}  // namespace wembric
