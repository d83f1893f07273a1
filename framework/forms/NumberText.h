// Numbers written as text for the player: the general form of a double (the shortest digits that
// read back as the same number, switching to an exponent for very large and very small values) and
// short decimal forms, each with the decimal separator of the current culture.
#pragma once

#include <string>

namespace wembric {

class NumberText {
public:
    // The decimal separator of a culture name ("en" -> ".", "cs-CZ" -> ","); "" is the invariant ".".
    static std::string DecimalSeparator(const std::string& culture);
    // The decimal separator of the current user-interface culture.
    static std::string CurrentDecimalSeparator();

    // The general form in the current culture: 9999, -250, 1.5, 1E+15, 1.2345678901234568E+20, 1E-05.
    static std::string General(double value);
    // The general form with an explicit separator.
    static std::string General(double value, const std::string& separator);

    // At most two decimals, trailing zeros and a bare separator left out: 1.5 -> "1.5", 2 -> "2".
    static std::string TwoDecimals(double value);
};

}  // namespace wembric
