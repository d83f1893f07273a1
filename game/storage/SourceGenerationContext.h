// SourceGenerationContext: the game's own JSON for the options and the game data. Each stored
// record has a fixed contract (its properties' names, order and types) made once at first use.
//
// Written text is compact and holds every stored property, defaults included, in contract order;
// enumerations are numbers, versions strings such as "1.0.0", and text that is not UTF-8 has each
// maximal invalid subpart written as U+FFFD, so everything written reads back. Reading matches names
// case-sensitively, skips unknown properties however nested, lets absent ones keep the
// constructor's values and lets the last of duplicate names win. A value of the wrong kind,
// malformed JSON, comments, trailing commas or nesting deeper than 64 fail the whole read with
// GameJsonException; no partly read record is returned.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/core/Exceptions.h"
#include "game/storage/GameDataStorage.h"
#include "game/storage/OptionsStorage.h"

namespace vantorel {

// A game JSON text that cannot be read into its record.
WEMBRIC_EXCEPTION(GameJsonException, wembric::Exception);

class SourceGenerationContext {
public:
    static constexpr int MaxDepth = 64;

    // The compact JSON text of the record. Fails only for a NaN or infinite number.
    static std::string Write(const OptionsStorage& options);
    static std::string Write(const GameDataStorage& gameData);

    // A new record read from the text; null when the text is the JSON literal null.
    static std::unique_ptr<OptionsStorage> ReadOptions(std::string_view text);
    static std::unique_ptr<GameDataStorage> ReadGameData(std::string_view text);
};

}  // namespace vantorel
