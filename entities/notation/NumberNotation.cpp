/*
 * Holds the static registry of notations and the chosen index, and turns a value into spoken text.
 * Format checks the rounding and rounds the value, then hands the result to the chosen notation
 * only when one is chosen and the rounded magnitude reaches the threshold; otherwise
 * NumberText::General writes it. SetNotation keeps the index within -1 to the last notation, and
 * Reset puts all the static state back to its start values.
 */
#include "entities/notation/NumberNotation.h"

#include <algorithm>
#include <cmath>

#include "entities/notation/ExponentNotation.h"
#include "framework/forms/NumberText.h"
#include "entities/notation/SuffixNotation.h"

namespace wembric {

namespace {

// The largest rounding Format accepts: the check is rounding > MaxRounding, so 15 itself passes.
constexpr int MaxRounding = 15;

// Rounds to the given decimals with a midpoint going to the even neighbour; 0 truncates.
double Round(double value, int rounding) {
    if (rounding == 0) return std::trunc(value);
    // Past 1e16 a double has no decimals left to round.
    if (std::fabs(value) >= 1e16) return value;
    double scale = std::pow(10.0, rounding);
    // std::nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: Round(0.125, 2) scales to 12.5, goes to 12 and gives 0.12.
    return std::nearbyint(value * scale) / scale;
}

}  // namespace

void NumberNotation::AddDefaultNotations() {
    Notations.push_back(std::make_shared<StandardNotation>());
    Notations.push_back(std::make_shared<LetterNotation>());
    Notations.push_back(std::make_shared<ScientificNotation>());
    Notations.push_back(std::make_shared<EngineeringNotation>());
}

void NumberNotation::SetNotation(int index) {
    // Examples: with 4 notations, 7 becomes 3 and -5 becomes -1. With no notations the upper bound
    // is -1, so every index becomes -1.
    CurrentNotationIndex = std::min(std::max(index, -1), static_cast<int>(Notations.size()) - 1);
}

std::string NumberNotation::Format(double value, int rounding) {
    if (rounding < 0 || rounding > MaxRounding) {
        throw InvalidRoundingException(
            "The rounding number mast be zero or greater, and must be les than 15");
    }
    double rounded = Round(value, rounding);
    // The threshold is tested on the rounded value, so with 10000 and rounding 0, 9999.6 truncates
    // to 9999 and stays plain. NaN fails the < test and would reach the notation, so it is caught
    // separately.
    bool plain = CurrentNotationIndex < 0 || CurrentNotationIndex >= static_cast<int>(Notations.size()) ||
                 std::fabs(rounded) < NotationThreshold || std::isnan(rounded);
    if (plain) return NumberText::General(rounded);
    return Notations[CurrentNotationIndex]->Format(rounded);
}

void NumberNotation::Reset() {
    Notations.clear();
    CurrentNotationIndex = -1;
    NotationThreshold = 10000;
    DefaultRounding = 0;
}

}  // namespace wembric
