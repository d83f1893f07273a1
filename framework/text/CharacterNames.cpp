#include "framework/text/CharacterNames.h"

#include "framework/json/Json.h"

namespace wembric {

namespace {

const CharacterNames::Table* installed = nullptr;

// The one UTF-16 code unit that a key names; the table only holds characters of the first plane.
char16_t SingleCodeUnit(const std::string& key) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
    if (key.size() == 1 && byte(0) < 0x80) return byte(0);
    if (key.size() == 2 && (byte(0) & 0xE0) == 0xC0) return static_cast<char16_t>((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
    if (key.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
        return static_cast<char16_t>((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
    }
    throw json::JsonException("A character-name key must be one character: '" + key + "'");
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
    static const Table table = ReadTable(RussianTableJson);
    return table;
}

const CharacterNames::Table* CharacterNames::Current() { return installed; }

void CharacterNames::SetCurrent(const Table* table) { installed = table; }

void CharacterNames::Reset() { installed = nullptr; }

}  // namespace wembric
