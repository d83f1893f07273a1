#include "entities/notation/NotationMath.h"

#include <cmath>

namespace wembric {

namespace {

// The truncated logarithm of |value| to a base, given the logarithm itself. Near an exact power
// the logarithm can round to the next whole number (ln 999999999999999 / ln 1000 gives 5.0), which
// would leave a mantissa below 1 (0.99Qa for 999.99T); such a power is moved back by one so that
// magnitudes of 1 and above always get a mantissa from 1 up to the base.
int TruncatedPower(double value, double base, double logarithm) {
    if (!std::isfinite(logarithm) || std::fabs(logarithm) >= 2147483647.0) return NotationMath::NoPower;
    int power = static_cast<int>(std::trunc(logarithm));
    double magnitude = std::fabs(value);
    if (magnitude < 1) return power;
    if (std::pow(base, power) > magnitude) return power - 1;
    if (std::pow(base, power + 1) <= magnitude) return power + 1;
    return power;
}

}  // namespace

int NotationMath::PowerOf1000(double value) {
    return TruncatedPower(value, 1000, std::log(std::fabs(value)) / std::log(1000.0));
}

int NotationMath::PowerOf10(double value) {
    return TruncatedPower(value, 10, std::log10(std::fabs(value)));
}

double NotationMath::TruncateTwoDecimals(double value) {
    return std::trunc(value * 100) / 100;
}

}  // namespace wembric
