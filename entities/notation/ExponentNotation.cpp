/*
 * Both notations ask NotationMath for a power, fall back to NumberText::General on NoPower, and
 * share Write. Scientific divides by 10^power, while engineering divides by 1000^power and writes
 * 3·power as the exponent.
 */
#include "entities/notation/ExponentNotation.h"

#include <cmath>

#include "entities/notation/NotationMath.h"
#include "framework/forms/NumberText.h"

namespace wembric {

namespace {

// mantissa, "e", the number's sign, the exponent's digits.
std::string Write(double mantissa, int exponent) {
    // Zero counts as positive and gets '+'.
    char sign = mantissa >= 0 ? '+' : '-';
    // The magnitude is truncated, not rounded: engineering 1234567 has mantissa 1.234567, written
    // 1.23e+6.
    double magnitude = NotationMath::TruncateTwoDecimals(std::fabs(mantissa));
    return NumberText::TwoDecimals(magnitude) + "e" + sign + std::to_string(exponent);
}

}  // namespace

std::string ScientificNotation::Format(double value) const {
    int power = NotationMath::PowerOf10(value);
    if (power == NotationMath::NoPower) return NumberText::General(value);
    return Write(value / std::pow(10.0, power), power);
}

std::string EngineeringNotation::Format(double value) const {
    int power = NotationMath::PowerOf1000(value);
    if (power == NotationMath::NoPower) return NumberText::General(value);
    // A power of 1000 equals three powers of 10, so power 2 is written as e+6.
    return Write(value / std::pow(1000.0, power), 3 * power);
}

}  // namespace wembric
