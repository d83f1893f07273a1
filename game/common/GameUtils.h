// GameUtils: small stateless helpers the menus, forms, statistics and objects share: the spoken
// title of a menu or form, the spoken text of a duration and of a file size, and the whole-number
// distance between two grid points. Every text comes from the language pack; these only choose
// the key and build the arguments. They read only the options and the language pack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

class GameUtils {
public:
    // The text of key + "WithHint" when the option DesplayTitleHints is set, else of the key.
    static std::string GetTitleText(std::string_view key);
    // A duration in milliseconds as days, hours, minutes and seconds ("TimeString1".."4"), or
    // "TimeStringIncorrect" when negative. Fractions of a second are never told. Throws
    // std::invalid_argument for NaN and std::out_of_range beyond the 100-ns tick range.
    static std::string GetTimeText(double milliseconds);
    // The distance between two grid points, truncated to a whole number.
    static int32_t GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // A byte count in bytes, kilobytes, megabytes or gigabytes (1024 each), with at most two
    // decimals rounded half to even and the current culture's decimal separator. Sizes beyond
    // 1024 gigabytes are told in gigabytes.
    static std::string GetFileSizeText(int64_t bytes);
};

}  // namespace vantorel
