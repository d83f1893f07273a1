// The registered number notations and the player's choice among them. Every large number the game
// speaks goes through NumberNotation::Format; magnitudes below the threshold are always plain.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/notation/INumberNotationFormat.h"
#include "entities/notation/NotationSelectionRepresentation.h"
#include "framework/core/Exceptions.h"
#include "framework/input/WbKeys.h"

namespace wembric {

class ListControl;

// A rounding outside 0 to 15 given to NumberNotation::Format.
WEMBRIC_EXCEPTION(InvalidRoundingException, Exception);

class NumberNotation {
public:
    // The notations in registration order.
    static inline std::vector<std::shared_ptr<INumberNotationFormat>> Notations;
    // The chosen notation; -1 writes every number plainly.
    static inline int CurrentNotationIndex = -1;
    // Magnitudes below this are written plainly whatever the choice.
    static inline double NotationThreshold = 10000;
    // The rounding the game passes to every Format.
    static inline int DefaultRounding = 0;
    // The language-pack key of the chooser entry that stands for no notation.
    static inline const std::string EmptyNotationNameKey = "NumberNotationsEmpty";

    // Appends the standard, letter, scientific and engineering notations (indexes 0 to 3).
    static void AddDefaultNotations();
    // Chooses a notation; the index is clamped to -1 .. count - 1.
    static void SetNotation(int index);
    // The value rounded (0: truncated toward zero; 1 to 15: decimals, midpoint to even) and written
    // in the chosen notation, or plainly; a rounding outside 0 to 15 throws InvalidRoundingException.
    static std::string Format(double value, int rounding);

    // The chooser's entries: with includeEmpty first the entry of no notation (the language-pack
    // text of EmptyNotationNameKey, index -1), then every notation in order with its display name.
    static std::vector<NotationSelectionRepresentation> GetNotationSelectionRepresentations(bool includeEmpty);
    // A list of those entries (positions not spoken) that starts on the current notation and
    // applies every choice at once: SetNotation, then the callback, each with the chosen index.
    static std::shared_ptr<ListControl> GetNotationChangingListControl(const std::string& text, bool includeEmpty,
                                                                       std::function<void(int)> callback,
                                                                       WbKeys shortcutKey = WbKeys::UNKNOWN);

    // Tests: no notations, none chosen, the threshold and rounding at their start values.
    static void Reset();
};

}  // namespace wembric
