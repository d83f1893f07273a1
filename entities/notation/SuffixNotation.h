// The notations that write a value as a mantissa and a suffix for its power of 1000 (15K, 1.23M,
// 5e). Each keeps its own table of suffixes for the powers 0 to 101.
#pragma once

#include <map>
#include <string>

#include "entities/notation/INumberNotationFormat.h"

namespace wembric {

class SuffixNotation : public INumberNotationFormat {
public:
    // Mantissa truncated to two decimals, then the suffix of the power of 1000; magnitudes without
    // a suffix are written in the general form.
    std::string Format(double value) const override;
    // The suffix of each power of 1000.
    const std::map<int, std::string>& Suffixes() const { return suffixes_; }

protected:
    std::map<int, std::string> suffixes_;
};

// K, M, B, T, Qa... Dc, UDc... Ct.
class StandardNotation : public SuffixNotation {
public:
    StandardNotation();
    std::string NameKey() const override { return "NumberNotationsStandard"; }
};

// a to z, then aa to cw.
class LetterNotation : public SuffixNotation {
public:
    LetterNotation();
    std::string NameKey() const override { return "NumberNotationsLetter"; }
};

}  // namespace wembric
