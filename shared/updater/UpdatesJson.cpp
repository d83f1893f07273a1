/*
 * Turns the update service's answer bodies into response records. ParseBody accepts only JSON
 * whose top level is an object or null; the public readers then look up each member through
 * FindMember and convert it with a typed reader. A member that is missing keeps the record's
 * default, and any value of the wrong kind ends the whole read with a JsonReadException naming the
 * property. A session's Diff is read in three levels: ReadDiff, then ReadDiffItems for each list,
 * then ReadDiffItem for each entry.
 */
#include "shared/updater/UpdatesJson.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace tarnovia {

using wembric::Version;

namespace {

using Json = nlohmann::json;

// Only ASCII A to Z are folded, so "Session_ID" matches "session_id" while other bytes must be
// equal.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// The member whose name matches without regard to letter case; the last one when several do.
const Json* FindMember(const Json& object, std::string_view name) {
    const Json* found = nullptr;
    // The scan does not stop at the first match, so {"type":0,"Type":1} yields 1.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (SameNameIgnoringCase(it.key(), name)) found = &it.value();
    }
    return found;
}

// Every reader reports through here, e.g. "The JSON value of 'Size' is not a 64-bit integer.";
// being noreturn lets a reader end on this call without a return.
[[noreturn]] void Fail(std::string_view property, std::string_view expected) {
    throw JsonReadException("The JSON value of '" + std::string(property) + "' is not " + std::string(expected) + ".");
}

int64_t ParseIntegerText(std::string_view property, const std::string& text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be digits with an optional "-": "42" gives 42, while " 42", "+42" and "4x"
    // fail, as does a value beyond int64, which from_chars reports as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) Fail(property, "a 64-bit integer");
    return value;
}

int64_t ReadInt64(std::string_view property, const Json& value) {
    // An integer above INT64_MAX, such as 9223372036854775808, arrives as unsigned and is refused
    // rather than wrapped to a negative value.
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(property, "a 64-bit integer");
        return static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_string()) return ParseIntegerText(property, value.get<std::string>());
    // Floating-point numbers such as 1.5, booleans, arrays and objects end here.
    Fail(property, "a 64-bit integer");
}

int32_t ReadInt32(std::string_view property, const Json& value) {
    // Unlike ReadInt64, this takes no numeric string, so a Type of "1" fails; the range check then
    // refuses 2147483648.
    if (!value.is_number_integer()) Fail(property, "a 32-bit integer");
    int64_t number = ReadInt64(property, value);
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        Fail(property, "a 32-bit integer");
    }
    return static_cast<int32_t>(number);
}

std::string ReadString(std::string_view property, const Json& value) {
    if (value.is_null()) return {};
    if (!value.is_string()) Fail(property, "a string");
    return value.get<std::string>();
}

std::optional<Version> ReadVersion(std::string_view property, const Json& value) {
    // Null and a missing member both leave the version absent; a string TryParse rejects fails.
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) Fail(property, "a version");
    auto version = Version::TryParse(value.get<std::string>());
    if (!version) Fail(property, "a version");
    return version;
}

// Whether the value stands for an absent object; fails for anything but an object or null.
bool IsAbsentObject(std::string_view property, const Json& value) {
    if (value.is_null()) return true;
    if (!value.is_object()) Fail(property, "an object");
    return false;
}

DiffItem ReadDiffItem(std::string_view property, const Json& value) {
    if (!value.is_object()) Fail(property, "an object");
    DiffItem item;
    // Any 32-bit integer becomes the type, including numbers without a named enumerator.
    if (const Json* type = FindMember(value, "Type")) item.Type = static_cast<DiffItemType>(ReadInt32("Type", *type));
    if (const Json* name = FindMember(value, "Name")) item.Name = ReadString("Name", *name);
    if (const Json* size = FindMember(value, "Size")) item.Size = ReadInt64("Size", *size);
    if (const Json* hash = FindMember(value, "Hash")) item.Hash = ReadString("Hash", *hash);
    return item;
}

std::optional<std::vector<DiffItem>> ReadDiffItems(std::string_view property, const Json& value) {
    // Null gives an absent list, which stays distinct from an empty array.
    if (value.is_null()) return std::nullopt;
    if (!value.is_array()) Fail(property, "an array");
    std::vector<DiffItem> items;
    items.reserve(value.size());
    for (const Json& element : value) items.push_back(ReadDiffItem(property, element));
    return items;
}

std::optional<Diff> ReadDiff(const Json& value) {
    if (IsAbsentObject("Diff", value)) return std::nullopt;
    Diff diff;
    if (const Json* removed = FindMember(value, "Removed")) diff.Removed = ReadDiffItems("Removed", *removed);
    if (const Json* added = FindMember(value, "Added")) diff.Added = ReadDiffItems("Added", *added);
    if (const Json* changed = FindMember(value, "Changed")) diff.Changed = ReadDiffItems("Changed", *changed);
    return diff;
}

// The top-level JSON of a body, or nothing for an empty body or a JSON null.
std::optional<Json> ParseBody(std::string_view body) {
    if (body.empty()) return std::nullopt;
    // The parser would take a NUL for the end of the text and never look at what follows it.
    if (body.find('\0') != std::string_view::npos) throw JsonReadException("The answer holds a NUL byte");
    Json document;
    try {
        document = Json::parse(body.begin(), body.end());
    } catch (const Json::exception& error) {
        // Syntax errors, and numbers no double holds (1e400), which the parser reports apart.
        throw JsonReadException(error.what());
    }
    // A top-level array, string or number fails under the property "$".
    if (IsAbsentObject("$", document)) return std::nullopt;
    return document;
}

}  // namespace

std::optional<SnapshotInfoResponse> UpdatesJson::ReadSnapshot(std::string_view body) {
    auto document = ParseBody(body);
    if (!document) return std::nullopt;
    SnapshotInfoResponse response;
    if (const Json* version = FindMember(*document, "game_version")) {
        response.game_version = ReadVersion("game_version", *version);
    }
    return response;
}

std::optional<CreateSessionResponse> UpdatesJson::ReadCreateSession(std::string_view body) {
    auto document = ParseBody(body);
    if (!document) return std::nullopt;
    CreateSessionResponse response;
    if (const Json* id = FindMember(*document, "Session_Id")) response.Session_Id = ReadString("Session_Id", *id);
    if (const Json* diff = FindMember(*document, "Diff")) response.Diff = ReadDiff(*diff);
    // A missing total stays 0; a string such as "1024" is also accepted through ReadInt64.
    if (const Json* total = FindMember(*document, "total_download_bytes")) {
        response.total_download_bytes = ReadInt64("total_download_bytes", *total);
    }
    return response;
}

}  // namespace tarnovia
