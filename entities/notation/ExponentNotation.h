// The notations that write a value as a mantissa, "e", a sign and a power of 10. The sign after
// the e is the sign of the number, not of the exponent: -150000 is 1.5e-5.
#pragma once

#include <string>

#include "entities/notation/INumberNotationFormat.h"

namespace wembric {

// 150000 -> 1.5e+5.
class ScientificNotation : public INumberNotationFormat {
public:
    std::string Format(double value) const override;
    std::string NameKey() const override { return "NumberNotationsScientific"; }
};

// Powers of 10 that are multiples of 3: 15000 -> 15e+3, 1234567 -> 1.23e+6.
class EngineeringNotation : public INumberNotationFormat {
public:
    std::string Format(double value) const override;
    std::string NameKey() const override { return "NumberNotationsEngineering"; }
};

}  // namespace wembric
