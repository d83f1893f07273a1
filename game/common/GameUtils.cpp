/*
 * Builds spoken texts from the language pack for titles, durations and file sizes, and computes
 * grid distances. A duration becomes 100-ns ticks split into days, hours, minutes and seconds; a
 * byte count is scaled by powers of 1024 and formatted in exact integer arithmetic. Options come
 * from DataStorage::Options when it is set, else from a default OptionsStorage.
 */
#include "game/common/GameUtils.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "framework/forms/NumberText.h"
#include "framework/text/LanguagePack.h"
#include "game/common/SaturatingMath.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

namespace {

constexpr int64_t TicksPerMillisecond = 10'000;
constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t TicksPerMinute = 600'000'000;
constexpr int64_t TicksPerHour = 36'000'000'000;
constexpr int64_t TicksPerDay = 864'000'000'000;

// The duration as 100-ns ticks, truncated toward zero.
int64_t ToTicks(double milliseconds) {
    if (std::isnan(milliseconds)) throw std::invalid_argument("The duration is not a number");
    // Truncation toward zero: 1.99999 ms is 19999.9 ticks, kept as 19999.
    double ticks = std::trunc(milliseconds * TicksPerMillisecond);
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // 2^63 is exact in a double; anything at or above it, infinity included, would overflow the
    // cast, while -2^63 itself still fits.
    if (ticks >= limit || ticks < -limit) throw std::out_of_range("The duration is too long");
    return static_cast<int64_t>(ticks);
}

// Indexed by the number of divisions by 1024, so MaxDivisions is the last index.
const char* const SizeKeys[] = {"FileSizeBytes", "FileSizeKilobytes", "FileSizeMegabytes", "FileSizeGigabytes"};
constexpr int MaxDivisions = 3;

// bytes / 1024^divisions written exactly when it has at most two decimals, else rounded to
// exactly two, ties to the even digit. Division by powers of two keeps everything exact in integers.
std::string ScaledSizeText(int64_t bytes, int divisions, const std::string& separator) {
    int shift = 10 * divisions;
    // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude does not fit in
    // int64_t.
    uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    uint64_t whole = magnitude >> shift;
    uint64_t remainder = magnitude & ((uint64_t{1} << shift) - 1);
    std::string sign = bytes < 0 ? "-" : "";
    if (remainder == 0) return sign + std::to_string(whole);

    // The reduced fraction remainder / 2^places has exactly `places` decimal places.
    int places = shift;
    // Example: 1536 bytes at one division leaves whole 1 and remainder 512 = 2^9; the loop ends
    // with remainder 1 and places 1, so unit is 2, hundredths 50, and the text is "1" + separator
    // + "5".
    while (remainder % 2 == 0) {
        remainder /= 2;
        --places;
    }
    uint64_t unit = uint64_t{1} << places;
    uint64_t hundredths = remainder * 100 / unit;
    if (places > 2) {
        uint64_t rest = remainder * 100 % unit;
        // Example: 1030 bytes gives remainder 3 over unit 512, hundredths 0 and rest 300; 600 >
        // 512 rounds up to "1.01".
        if (rest * 2 > unit || (rest * 2 == unit && hundredths % 2 == 1)) ++hundredths;
        // Rounding can carry: 2047 bytes gives 99 hundredths plus a rest over half, so the text is
        // "2.00".
        if (hundredths == 100) {
            ++whole;
            hundredths = 0;
        }
        std::string digits = std::to_string(hundredths);
        // Pads to two digits, so 1 hundredth is written "01".
        return sign + std::to_string(whole) + separator + std::string(2 - digits.size(), '0') + digits;
    }
    // One or two exact places: .5, or .25 / .75.
    std::string digits = places == 1 ? std::to_string(hundredths / 10) : std::to_string(hundredths);
    if (places == 2 && digits.size() < 2) digits.insert(0, "0");
    return sign + std::to_string(whole) + separator + digits;
}

}  // namespace

std::string GameUtils::GetTitleText(std::string_view key) {
    // A missing Options object falls back to the default value of DesplayTitleHints.
    bool hints = DataStorage::Options ? DataStorage::Options->DesplayTitleHints : OptionsStorage().DesplayTitleHints;
    if (!hints) return LanguagePack::GetString(key);
    return LanguagePack::GetString(std::string(key) + "WithHint");
}

std::string GameUtils::GetTimeText(double milliseconds) {
    int64_t ticks = ToTicks(milliseconds);
    // Division truncates toward zero, so a negative duration gives parts that are zero or
    // negative.
    auto days = static_cast<int32_t>(ticks / TicksPerDay);
    int64_t hours = ticks / TicksPerHour % 24;
    int64_t minutes = ticks / TicksPerMinute % 60;
    int64_t seconds = ticks / TicksPerSecond % 60;
    int64_t millis = ticks / TicksPerMillisecond % 1000;
    // Only a nonzero negative part gets here: -0.5 ms is -5000 ticks, every part is 0, and the
    // text is "TimeString4" with 0 seconds.
    if (days < 0 || hours < 0 || minutes < 0 || seconds < 0 || millis < 0) {
        return LanguagePack::GetString("TimeStringIncorrect");
    }
    auto text = [](int64_t value) { return std::to_string(value); };
    // The largest nonzero unit picks the form: 90061000 ms is one day, one hour, one minute and
    // one second, told with "TimeString1".
    if (days > 0) return LanguagePack::GetString("TimeString1", text(days), text(hours), text(minutes), text(seconds));
    if (hours > 0) return LanguagePack::GetString("TimeString2", text(hours), text(minutes), text(seconds));
    if (minutes > 0) return LanguagePack::GetString("TimeString3", text(minutes), text(seconds));
    return LanguagePack::GetString("TimeString4", text(seconds));
}

int32_t GameUtils::GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The differences wrap as 32-bit values do; the root is capped at the int range.
    auto dx = static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x2));
    auto dy = static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y2));
    return SaturateToInt(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

std::string GameUtils::GetFileSizeText(int64_t bytes) {
    int divisions = 0;
    // bytes / 1024^divisions > 1024 exactly when bytes > 1024^(divisions + 1).
    while (divisions < MaxDivisions && bytes > (int64_t{1} << (10 * (divisions + 1)))) ++divisions;
    std::string number = ScaledSizeText(bytes, divisions, wembric::NumberText::CurrentDecimalSeparator());
    // The formatted number is the key's only argument, "%1".
    return LanguagePack::GetString(SizeKeys[divisions], number);
}

}  // namespace vantorel
