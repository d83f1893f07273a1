/*
 * Orders names case-insensitively for ASCII letters and breaks ties by plain byte order.
 */
#include "framework/core/NameOrder.h"

#include <algorithm>
#include <compare>

namespace wembric {

namespace {

unsigned char Folded(char c) {
    auto byte = static_cast<unsigned char>(c);
    // Only A-Z fold; every other byte, including those above 127, compares as it is.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
    auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                        [](char x, char y) { return Folded(x) <=> Folded(y); });
    if (order != 0) return order < 0;
    // The tie-break keeps distinct names distinct: "A" and "a" fold equal, and then 'A' (65) sorts
    // before 'a' (97).
    return a < b;
}

void SortByName(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), NameLess); }

}  // namespace wembric
