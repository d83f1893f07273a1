// The framework's JSON conventions, shared by key maps, form themes, language packs and the
// character-name table.
//
// Reading: strict JSON (no comments, no trailing commas, nothing after the document, no NUL byte,
// at most MaxDepth levels), a leading UTF-8 byte-order mark skipped, member names matched exactly,
// members kept in their written order (a repeated name keeps its first place and its last value),
// unknown members skipped (readers look up only what they know), collections filled in place.
// Reading takes time linear in the text.
// Writing: members in their order, two-space indentation, ": " after a name, empty collections as
// "{}" and "[]", properties equal to their type's default (null, 0, false) left out while
// dictionary entries and list elements are always written, enumerations as numbers, every
// non-ASCII and HTML-sensitive character as a \u escape.
//
// The parser is nlohmann/json's, feeding a tree builder of our own into its ordered values; the
// writer is our own because nlohmann's escaping and number formatting differ from the files the
// framework reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/Exceptions.h"

namespace wembric::json {

using Value = nlohmann::ordered_json;

// Any text that breaks the conventions, or a value of the wrong kind for its property.
WEMBRIC_EXCEPTION(JsonException, Exception);

// Deepest nesting a document may have; deeper documents are refused before they are built.
inline constexpr int MaxDepth = 64;

// Reads one document under the rules above.
Value Parse(std::string_view text);

// Fails unless the text is free of NUL bytes: JSON has no place for a raw NUL (a string writes it
// as \u0000), but the parser would take one for the end of the text and never read what follows.
void RefuseNul(std::string_view text);

// Hands the parser's events for one document (nlohmann's SAX interface) to a reader that builds
// a structure of its own instead of a document tree, under the rules above; the reader keeps its
// own depth limit and turns parse errors (its parse_error) into failures.
template <class Events>
void ReadEvents(std::string_view text, Events& events) {
    RefuseNul(text);
    nlohmann::json::sax_parse(text.begin(), text.end(), &events);
}

// Writes a value as the framework's indented JSON.
std::string Write(const Value& value);

// A string as a quoted JSON string with the framework's escapes.
std::string Quote(std::string_view utf8);

// True for the values a property leaves out when written: null, zero and false.
bool IsDefault(const Value& value);

// Appends a property to an object unless its value is its type's default.
void SetProperty(Value& object, const std::string& name, Value value);

// The member with exactly this name, or nullptr when there is none.
const Value* FindProperty(const Value& object, std::string_view name);

// The member with this name when it is present and not null.
const Value* FindNonNullProperty(const Value& object, std::string_view name);

// Fails unless the value is an object; `what` names it in the message.
const Value& RequireObject(const Value& value, std::string_view what);
// Fails unless the value is an array.
const Value& RequireArray(const Value& value, std::string_view what);

// Single values, for properties, list elements and dictionary values. Each fails with
// JsonException when the value has another kind (a null included).
int32_t ToInt32(const Value& value);
bool ToBool(const Value& value);
std::string ToString(const Value& value);

// Properties read into an existing target: an absent member leaves the target unchanged.
void ReadProperty(const Value& object, std::string_view name, int32_t& target);
void ReadProperty(const Value& object, std::string_view name, bool& target);
// A null string property also leaves the target unchanged: our strings have no null.
void ReadProperty(const Value& object, std::string_view name, std::string& target);

// Enumerations are stored as their number.
template <class Enum>
    requires std::is_enum_v<Enum>
void ReadProperty(const Value& object, std::string_view name, Enum& target) {
    int32_t number = static_cast<int32_t>(target);
    ReadProperty(object, name, number);
    target = static_cast<Enum>(number);
}

// Appends every element of an array to a list that may already hold elements.
template <class T, class ReadElement>
void FillList(const Value& array, std::vector<T>& list, ReadElement&& readElement) {
    for (const auto& element : RequireArray(array, "list")) list.push_back(readElement(element));
}

// Sets every member of an object as an entry of a dictionary that may already hold entries;
// a later entry replaces an earlier one with the same name.
template <class Map, class ReadEntry>
void FillDictionary(const Value& object, Map& map, ReadEntry&& readEntry) {
    for (const auto& [name, value] : RequireObject(object, "dictionary").items()) {
        map.insert_or_assign(name, readEntry(value));
    }
}

}  // namespace wembric::json
