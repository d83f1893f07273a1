// The arithmetic the notations share, done in double precision in a fixed order so that every
// notation truncates the same way (1150000 gives 1.14M: 1.15 x 100 is just below 115).
#pragma once

namespace wembric {

class NotationMath {
public:
    // log base 1000 of |value| (as ln |value| / ln 1000), truncated toward zero and kept so that a
    // magnitude of 1 or more has a mantissa from 1 up to 1000; a value whose logarithm is not
    // finite (zero) gives a power that no table holds.
    static int PowerOf1000(double value);
    // log base 10 of |value|, truncated toward zero, kept the same way; the same for zero.
    static int PowerOf10(double value);
    // The whole part of value x 100, divided by 100.
    static double TruncateTwoDecimals(double value);
    // The power given for values whose logarithm is not finite.
    static constexpr int NoPower = -2147483647 - 1;
};

}  // namespace wembric
