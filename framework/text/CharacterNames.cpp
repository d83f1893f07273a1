/*
 * Keeps the built-in Russian name table, parsed from embedded JSON on first use, and one
 * process-wide pointer to the installed table, which Current reads and SetCurrent and Reset
 * replace. Each JSON key must be exactly one character of the first plane.
 */
#include "framework/text/CharacterNames.h"

#include "framework/json/Json.h"
#include "framework/unicode/Utf8.h"

namespace wembric {

namespace {

// Not owned: an installed table must outlive its installation, as the static Russian table does.
const CharacterNames::Table* installed = nullptr;

// The one UTF-16 code unit that a key names; the table only holds characters of the first plane.
char16_t SingleCodeUnit(const std::string& key) {
    std::size_t end = 0;
    char32_t character = key.empty() ? 0 : utf8::DecodeNext(key, end);
    // A longer key stops decoding early, so end falls short of key.size(); for "ab" end is 1.
    if (key.empty() || end != key.size() || character > 0xFFFF) {
        throw json::JsonException("A character-name key must be one character: '" + key + "'");
    }
    return static_cast<char16_t>(character);
}

CharacterNames::Table ReadTable(const char* text) {
    CharacterNames::Table table;
    json::Value root = json::Parse(text);
    for (const auto& [key, name] : json::RequireObject(root, "character names").items()) {
        table.insert_or_assign(SingleCodeUnit(key), json::ToString(name));
    }
    return table;
}

}  // namespace

const CharacterNames::Table& CharacterNames::Russian() {
    // A function-local static is built once; if ReadTable throws, the next call tries again.
    static const Table table = ReadTable(RussianTableJson);
    return table;
}

const CharacterNames::Table* CharacterNames::Current() { return installed; }

void CharacterNames::SetCurrent(const Table* table) { installed = table; }

void CharacterNames::Reset() { installed = nullptr; }

}  // namespace wembric
