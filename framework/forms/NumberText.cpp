/*
 * Turns doubles into the text the player hears. General takes the shortest round-trip scientific
 * text from std::to_chars and splits it into bare digits and an exponent. Place then sets those
 * digits at their place, or writes them with an E exponent. TwoDecimals rounds in fixed notation
 * and trims the result. Both use a separator chosen from the culture's language code, and both
 * give NaN or a signed infinity for non-finite values.
 */
#include "framework/forms/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cctype>
#include <string_view>

#include "framework/core/Culture.h"

namespace wembric {

namespace {

// Languages whose numbers use a decimal comma; every other language uses a point.
constexpr std::array<std::string_view, 46> CommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv", "mk", "mn", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "vi"};

// Past this many integer digits (or before 0.0001) the general form switches to an exponent.
constexpr int MaxPlainScale = 15;
// A scale counts the digits before the point, which is the exponent plus one. 1E+15 has scale 16,
// the first past 15. 0.0001 has scale -3, the last plain one, so 0.00001 reads 1E-05.
constexpr int MinPlainScale = -3;

std::string LanguageOf(const std::string& culture) {
    // Keeps the part before the first dash or underscore, or the whole name when there is none, so
    // "pt_BR" gives "pt"; lower-casing lets "DE" match.
    auto dash = culture.find_first_of("-_");
    std::string language = culture.substr(0, dash);
    for (auto& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-\u221E" : "\u221E";
}

std::string Exponent(int exponent) {
    std::string digits = std::to_string(std::abs(exponent));
    // Always two digits at least: -5 gives "E-05", 20 gives "E+20".
    if (digits.size() < 2) digits.insert(0, "0");
    return std::string(exponent < 0 ? "E-" : "E+") + digits;
}

// Writes the shortest round-trip digits of a positive finite value at their place.
std::string Place(const std::string& digits, int scale, const std::string& separator) {
    if (scale > MaxPlainScale || scale < MinPlainScale) {
        std::string text = digits.substr(0, 1);
        if (digits.size() > 1) text += separator + digits.substr(1);
        return text + Exponent(scale - 1);
    }
    // Scale 0 or below needs leading zeros: 0.05 has digits "5" at scale -1, giving "0", the
    // separator, one zero and "5".
    if (scale <= 0) return "0" + separator + std::string(-scale, '0') + digits;
    if (static_cast<size_t>(scale) >= digits.size()) {
        // All digits fall before the point: 9999 is "9999" at scale 4, and 100000 at scale 6 pads
        // "1" with five zeros.
        return digits + std::string(scale - digits.size(), '0');
    }
    return digits.substr(0, scale) + separator + digits.substr(scale);
}

}  // namespace

std::string NumberText::DecimalSeparator(const std::string& culture) {
    std::string language = LanguageOf(culture);
    for (auto comma : CommaLanguages) {
        if (language == comma) return ",";
    }
    return ".";
}

std::string NumberText::CurrentDecimalSeparator() {
    return DecimalSeparator(Culture::CurrentUICulture());
}

std::string NumberText::General(double value) {
    return General(value, CurrentDecimalSeparator());
}

std::string NumberText::General(double value, const std::string& separator) {
    if (!std::isfinite(value)) return NonFinite(value);
    // A negative zero is spoken as zero: "-0" means nothing to the listener.
    if (value == 0) return "0";
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                std::chars_format::scientific);
    std::string_view text(buffer.data(), result.ptr - buffer.data());
    auto e = text.find('e');
    std::string digits;
    // Scientific text such as "1.2345e+03" leaves digits "12345" and exponent 3, so Place gets
    // scale 4 and writes 1234.5.
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = std::stoi(std::string(text.substr(e + 1)));
    return (value < 0 ? "-" : "") + Place(digits, exponent + 1, separator);
}

std::string NumberText::TwoDecimals(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    std::array<char, 400> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::fixed, 2);
    std::string text(buffer.data(), result.ptr);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A small negative such as -0.001 rounds to "-0.00" and trims to "-0", which is spoken as zero
    // as in General.
    if (text == "-0") text = "0";
    auto point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, CurrentDecimalSeparator());
    return text;
}

}  // namespace wembric
