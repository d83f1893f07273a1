// Numbers as recordings spell them: one fixed, culture-independent text on every machine, so a
// recording made in one language reads back the same in another. Decimals use "." as the point and
// the shortest digits that read back as the same single-precision value; readers are strict about
// what they accept and report anything else as unreadable instead of guessing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wembric {

class RecordingNumbers {
public:
    // Whole numbers: decimal digits, "-" in front when negative.
    static std::string FormatInteger(int64_t value);
    // The shortest text that reads back as the same float, in the invariant spelling: "12.5",
    // "0.0001", "-3"; exponent form ("1E-05", "1E+09") for very small or large magnitudes.
    // Values that are not finite are written "NaN", "Infinity" and "-Infinity".
    static std::string FormatDecimal(float value);

    // Digits with an optional leading sign, white space allowed around them; empty when the text
    // is anything else or does not fit the type.
    static std::optional<int64_t> ParseInt64(std::string_view text);
    static std::optional<int32_t> ParseInt32(std::string_view text);
    static std::optional<uint32_t> ParseUInt32(std::string_view text);
    // An optional sign, digits with "," allowed as a group separator, an optional "." fraction and
    // an optional exponent, white space allowed around it. Values that are not finite or that do
    // not fit a float are unreadable.
    static std::optional<float> ParseDecimal(std::string_view text);
};

}  // namespace wembric
