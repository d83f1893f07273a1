/*
 * Converts numbers to and from the text recordings store, the same on every machine. A decimal is
 * written by taking its shortest round-trip digits from std::to_chars (Decompose), then spelling
 * them in exponent or plain form depending on where the point falls. A whole number is read by
 * trimming white space and taking one sign, then checking the range of the digits on their
 * unsigned magnitude. A decimal is read by rebuilding the text as a plain string that
 * std::from_chars accepts, and rejecting anything left over.
 */
#include "entities/recording/RecordingNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace wembric {

namespace {

// The white space that may surround a number: tab, line feed, vertical tab, form feed, carriage
// return and space.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A float's shortest round-trip digits (no point, no leading zeros) and the decimal exponent of
// its first digit.
struct ShortestDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

ShortestDigits Decompose(float value) {
    char buffer[64];
    // With no precision given, scientific to_chars gives the shortest digits that read back as the
    // same float: 12.5f becomes "1.25e+01".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    ShortestDigits parts;
    if (text.front() == '-') {
        parts.Negative = true;
        text.remove_prefix(1);
    }
    std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') parts.Digits.push_back(c);
    }
    std::string_view exponent = text.substr(e + 1);
    // from_chars takes no leading "+", so it is dropped; 12.5f ends as Digits "125" and Exponent
    // 1.
    if (exponent.front() == '+') exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), parts.Exponent);
    return parts;
}

std::string ExponentForm(const ShortestDigits& parts) {
    std::string text = parts.Negative ? "-" : "";
    text += parts.Digits.front();
    if (parts.Digits.size() > 1) text += "." + parts.Digits.substr(1);
    text += parts.Exponent < 0 ? "E-" : "E+";
    std::string digits = std::to_string(std::abs(parts.Exponent));
    // At least two exponent digits: 1e-05f gives "1E-05" and 1.25e10f gives "1.25E+10".
    if (digits.size() < 2) digits.insert(0, "0");
    return text + digits;
}

std::string PlainForm(const ShortestDigits& parts, int scale) {
    std::string text = parts.Negative ? "-" : "";
    const std::string& digits = parts.Digits;
    auto count = static_cast<int>(digits.size());
    // scale is the count of digits before the point: 0.0001f (Digits "1", scale -3) gives
    // "0.0001", 300f (scale 3) pads to "300", and 12.5f (scale 2) splits into "12.5".
    if (scale <= 0) return text + "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    if (scale >= count) return text + digits + std::string(static_cast<std::size_t>(scale - count), '0');
    auto point = static_cast<std::size_t>(scale);
    return text + digits.substr(0, point) + "." + digits.substr(point);
}

template <class Wide>
std::optional<Wide> ParseDigits(std::string_view text, bool negative) {
    // Only ASCII digits reach from_chars, so an empty text, a second sign or inner white space is
    // unreadable; a magnitude over 64 bits makes from_chars fail.
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    uint64_t magnitude = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec != std::errc()) return std::nullopt;
    if (!negative) {
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<Wide>::max())) return std::nullopt;
        return static_cast<Wide>(magnitude);
    }
    // "-0" reads as 0, even for unsigned types.
    if (magnitude == 0) return Wide{0};
    if constexpr (std::is_unsigned_v<Wide>) {
        return std::nullopt;
    } else {
        // The most negative value has no positive counterpart, so it is checked on the magnitude.
        auto limit = static_cast<uint64_t>(std::numeric_limits<Wide>::max()) + 1;
        if (magnitude > limit) return std::nullopt;
        // Negating magnitude - 1 and then subtracting one never overflows: for int32,
        // "-2147483648" gives -2147483647 - 1.
        return static_cast<Wide>(-static_cast<Wide>(magnitude - 1) - 1);
    }
}

template <class Wide>
std::optional<Wide> ParseWhole(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // One sign at most; a lone "+" leaves an empty text, which ParseDigits rejects.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return ParseDigits<Wide>(text, negative);
}

}  // namespace

std::string RecordingNumbers::FormatInteger(int64_t value) { return std::to_string(value); }

std::string RecordingNumbers::FormatDecimal(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Zero keeps its sign, so -0.0f reads back as itself.
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    ShortestDigits parts = Decompose(value);
    // The point sits `scale` digits into the digit string. Short values stay plain up to nine
    // integer digits (every float has at most nine significant ones) and down to 0.0001.
    int scale = parts.Exponent + 1;
    int widest = std::max(static_cast<int>(parts.Digits.size()), 9);
    // 1e9f has scale 10, which is over 9, so it gives "1E+09"; 1e8f has scale 9 and stays
    // "100000000"; 1e-5f has scale -4 and gives "1E-05".
    if (scale > widest || scale < -3) return ExponentForm(parts);
    return PlainForm(parts, scale);
}

std::optional<int64_t> RecordingNumbers::ParseInt64(std::string_view text) { return ParseWhole<int64_t>(text); }

std::optional<int32_t> RecordingNumbers::ParseInt32(std::string_view text) { return ParseWhole<int32_t>(text); }

std::optional<uint32_t> RecordingNumbers::ParseUInt32(std::string_view text) { return ParseWhole<uint32_t>(text); }

std::optional<float> RecordingNumbers::ParseDecimal(std::string_view text) {
    text = Trim(text);
    std::string plain;
    std::size_t at = 0;
    // A "+" is not copied, because from_chars accepts no leading plus.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        if (text[at] == '-') plain += '-';
        ++at;
    }
    bool anyDigit = false;
    // Integer part: group separators only between digits that follow a first digit.
    for (; at < text.size() && (IsDigit(text[at]) || (text[at] == ',' && anyDigit)); ++at) {
        if (text[at] == ',') continue;
        plain += text[at];
        anyDigit = true;
    }
    if (at < text.size() && text[at] == '.') {
        plain += '.';
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            plain += text[at];
            anyDigit = true;
        }
    }
    // A sign or a point with no digit at all, such as "-" or ".", is unreadable.
    if (!anyDigit) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) plain += text[at++];
        std::size_t digitsStart = at;
        while (at < text.size() && IsDigit(text[at])) plain += text[at++];
        // An exponent marker needs digits: "1e" and "1e+" are unreadable.
        if (at == digitsStart) return std::nullopt;
    }
    // Anything left over, such as a second point or a trailing letter, makes the whole text
    // unreadable.
    if (at != text.size()) return std::nullopt;
    float value = 0;
    auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::general);
    // from_chars reports a magnitude out of float range as an error, and the finite check refuses
    // whatever else is not finite.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace wembric
