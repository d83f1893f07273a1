/*
 * Converts a version between its four integer fields and dotted text. TryParse splits the text on
 * each dot and accepts two to four all-digit components, leaving any missing build and revision at
 * Absent. ToString always writes major and minor, and adds a later component only when it is not
 * Absent.
 */
#include "shared/manifest/StateVersion.h"

#include <array>
#include <charconv>

namespace tarnovia {

namespace {

// One component: decimal digits only, within the 32-bit signed range.
std::optional<int32_t> ParseComponent(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars accepts a leading minus for a signed type, so this loop is what rejects "-1" and
    // "+1". Overflow such as "2147483648" is left for from_chars to report.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string StateVersion::ToString() const {
    std::string text = std::to_string(Major) + "." + std::to_string(Minor);
    if (Build != Absent) text += "." + std::to_string(Build);
    if (Revision != Absent) text += "." + std::to_string(Revision);
    return text;
}

std::optional<StateVersion> StateVersion::TryParse(std::string_view text) {
    std::array<int32_t, 4> parts{Absent, Absent, Absent, Absent};
    std::size_t count = 0;
    while (true) {
        auto dot = text.find('.');
        auto component = ParseComponent(text.substr(0, dot));
        // Checked after parsing, so a fifth component fails once count has already reached 4.
        if (!component || count == parts.size()) return std::nullopt;
        parts[count++] = *component;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (count < 2) return std::nullopt;
    return StateVersion{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace tarnovia
