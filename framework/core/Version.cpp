/*
 * Versions are built only through constructors that throw std::invalid_argument for a negative
 * component. TryParse splits the text at dots into at most four checked components, then hands
 * them to the constructor for that count.
 */
#include "framework/core/Version.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace wembric {

namespace {

void CheckComponent(int32_t value, const char* name) {
    if (value < 0) throw std::invalid_argument(std::string("Version component is negative: ") + name);
}

// One component: decimal digits only (no sign, no spaces), within the 32-bit range.
std::optional<int32_t> ParseComponent(std::string_view text) {
    // An empty piece comes from a leading, trailing or doubled dot, as in "1..2" or "1.2.", and
    // makes TryParse reject the whole text.
    if (text.empty()) return std::nullopt;
    // The digits are checked before from_chars, which on its own would accept a leading minus
    // sign.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value above 2147483647 gives result_out_of_range and is rejected.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// A two-part version marks build as Absent explicitly; the default constructor leaves build at 0,
// so it reads as 0.0.0.
Version::Version(int32_t major, int32_t minor) : major_(major), minor_(minor), build_(Absent) {
    CheckComponent(major, "major");
    CheckComponent(minor, "minor");
}

// The delegated constructor checks major and minor first, so the error names the first negative
// component in that order.
Version::Version(int32_t major, int32_t minor, int32_t build) : Version(major, minor) {
    CheckComponent(build, "build");
    build_ = build;
}

Version::Version(int32_t major, int32_t minor, int32_t build, int32_t revision)
    : Version(major, minor, build) {
    CheckComponent(revision, "revision");
    revision_ = revision;
}

// Example: Version(1, 2, 3) gives "1.2.3", while Version(1, 2) stops at "1.2".
std::string Version::ToString() const {
    std::string text = std::to_string(major_) + "." + std::to_string(minor_);
    if (build_ != Absent) text += "." + std::to_string(build_);
    if (revision_ != Absent) text += "." + std::to_string(revision_);
    return text;
}

std::optional<Version> Version::TryParse(std::string_view text) {
    std::vector<int32_t> parts;
    while (true) {
        auto dot = text.find('.');
        auto component = ParseComponent(text.substr(0, dot));
        // The size check comes before the push, so a fifth component fails: for "1.2.3.4.5", parts
        // already holds four when the 5 is reached.
        if (!component || parts.size() == 4) return std::nullopt;
        parts.push_back(*component);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // Text without any dot yields one part and falls to the default case, so "7" is rejected.
    switch (parts.size()) {
        case 2: return Version(parts[0], parts[1]);
        case 3: return Version(parts[0], parts[1], parts[2]);
        case 4: return Version(parts[0], parts[1], parts[2], parts[3]);
        default: return std::nullopt;
    }
}

}  // namespace wembric
