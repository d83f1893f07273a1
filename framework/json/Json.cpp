#include "framework/json/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "framework/unicode/Utf8.h"

namespace wembric::json {

namespace {

// [SECTION] Escaping

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(unit >> shift) & 0xF];
}

void AppendCodePoint(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x10000) {
        AppendUnicodeEscape(out, codePoint);
        return;
    }
    codePoint -= 0x10000;
    AppendUnicodeEscape(out, 0xD800 + (codePoint >> 10));
    AppendUnicodeEscape(out, 0xDC00 + (codePoint & 0x3FF));
}

// Characters that a page embedding the text could take for markup or a string end.
bool IsHtmlSensitive(char c) {
    switch (c) {
        case '"': case '&': case '\'': case '<': case '>': case '+': case '`': return true;
        default: return false;
    }
}

void AppendAscii(std::string& out, char c) {
    switch (c) {
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || IsHtmlSensitive(c)) {
        AppendUnicodeEscape(out, byte);
    } else {
        out += c;
    }
}

// [SECTION] Writing

void WriteNumber(std::string& out, double number) {
    if (!std::isfinite(number)) throw JsonException("JSON cannot hold the number " + std::to_string(number));
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

void WriteValue(std::string& out, const Value& value, int indent);

void NewLine(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
}

void WriteObject(std::string& out, const Value& object, int indent) {
    if (object.empty()) {
        out += "{}";
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& [name, member] : object.items()) {
        if (!first) out += ',';
        first = false;
        NewLine(out, indent + 2);
        out += Quote(name);
        out += ": ";
        WriteValue(out, member, indent + 2);
    }
    NewLine(out, indent);
    out += '}';
}

void WriteArray(std::string& out, const Value& array, int indent) {
    if (array.empty()) {
        out += "[]";
        return;
    }
    out += '[';
    bool first = true;
    for (const auto& element : array) {
        if (!first) out += ',';
        first = false;
        NewLine(out, indent + 2);
        WriteValue(out, element, indent + 2);
    }
    NewLine(out, indent);
    out += ']';
}

void WriteValue(std::string& out, const Value& value, int indent) {
    switch (value.type()) {
        case Value::value_t::null: out += "null"; return;
        case Value::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Value::value_t::number_integer: out += std::to_string(value.get<int64_t>()); return;
        case Value::value_t::number_unsigned: out += std::to_string(value.get<uint64_t>()); return;
        case Value::value_t::number_float: WriteNumber(out, value.get<double>()); return;
        case Value::value_t::string: out += Quote(value.get_ref<const std::string&>()); return;
        case Value::value_t::object: WriteObject(out, value, indent); return;
        case Value::value_t::array: WriteArray(out, value, indent); return;
        default: throw JsonException("The value has no JSON form");
    }
}

const char* KindName(const Value& value) { return value.type_name(); }

// [SECTION] Reading

// Builds the document tree from the parser's events in time linear in the text. An open object
// gathers its members in a list of its own, finds a repeated name among its few members or, once
// it has more, through a hash of each name (a repeated name keeps its first place and takes the
// last value), and hands the list to the ordered object when it closes: the ordered object's own
// insert would search all earlier members for every new one.
class TreeBuilder {
public:
    Value Root;

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Value::number_integer_t value) { return Add(value); }
    bool number_unsigned(Value::number_unsigned_t value) { return Add(value); }
    bool number_float(Value::number_float_t value, const Value::string_t&) { return Add(value); }
    bool string(Value::string_t& value) { return Add(std::move(value)); }
    bool binary(Value::binary_t&) { throw JsonException("JSON text holds no binary values"); }
    bool start_object(std::size_t) { return Open(Value::object()); }
    bool key(Value::string_t& name) {
        next_ = &open_.back().Member(std::move(name));
        return true;
    }
    bool end_object() {
        Container& object = open_.back();
        auto& members = object.Node->get_ref<Value::object_t&>();
        members.reserve(object.Members.size());
        for (auto& [name, value] : object.Members) members.emplace_back(std::move(name), std::move(value));
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(Value::array()); }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& failure) {
        throw JsonException(failure.what());
    }

private:
    struct Container {
        // Objects up to this size are searched member by member; larger ones by name hashes.
        static constexpr std::size_t HashedFrom = 8;

        Value* Node;
        // An object's members until it closes.
        std::vector<std::pair<std::string, Value>> Members;
        // Once the object is large: a table of at least twice as many slots as members, each
        // holding the low bits of a name's hash and its member's place plus one (0: empty).
        struct Slot {
            uint32_t Hash;
            uint32_t Place;
        };
        std::vector<Slot> Slots;

        Value& Member(std::string&& name) {
            if (Members.size() < HashedFrom) {
                for (auto& [known, value] : Members) {
                    if (known == name) return value;
                }
                return Members.emplace_back(std::move(name), nullptr).second;
            }
            if (Slots.size() < 2 * (Members.size() + 1)) Grow();
            std::size_t hash = std::hash<std::string>{}(name);
            Slot& slot = Probe(hash, [&](uint32_t place) { return Members[place - 1].first == name; });
            if (slot.Place != 0) return Members[slot.Place - 1].second;
            slot.Place = static_cast<uint32_t>(Members.size() + 1);
            return Members.emplace_back(std::move(name), nullptr).second;
        }

    private:
        // The slot of a hash whose place `same` accepts, or the empty slot where it belongs.
        template <class Same>
        Slot& Probe(std::size_t hash, Same&& same) {
            std::size_t mask = Slots.size() - 1;
            auto low = static_cast<uint32_t>(hash);
            for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
                Slot& slot = Slots[index];
                if (slot.Place == 0) {
                    slot.Hash = low;
                    return slot;
                }
                if (slot.Hash == low && same(slot.Place)) return slot;
            }
        }

        // Doubles the table; the first one has four times HashedFrom slots.
        void Grow() {
            std::vector<Slot> old = std::move(Slots);
            Slots.assign(std::max<std::size_t>(4 * HashedFrom, 2 * old.size()), Slot{0, 0});
            auto never = [](uint32_t) { return false; };
            if (old.empty()) {
                for (std::size_t i = 0; i < Members.size(); ++i) {
                    Probe(std::hash<std::string>{}(Members[i].first), never).Place = static_cast<uint32_t>(i + 1);
                }
                return;
            }
            // A slot is found by the low 32 bits of its hash alone, so those place it again.
            for (const Slot& slot : old) {
                if (slot.Place != 0) Probe(slot.Hash, never).Place = slot.Place;
            }
        }
    };

    // Places a value where the last event pointed (an object's member, the end of an array or
    // the root) and returns where it now lives.
    Value* Place(Value&& value) {
        if (open_.empty()) {
            Root = std::move(value);
            return &Root;
        }
        Value* node = open_.back().Node;
        if (node->is_array()) return &node->get_ref<Value::array_t&>().emplace_back(std::move(value));
        *next_ = std::move(value);
        return next_;
    }

    bool Add(Value&& value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Value&& container) {
        if (open_.size() >= static_cast<std::size_t>(MaxDepth)) {
            throw JsonException("JSON nesting deeper than " + std::to_string(MaxDepth));
        }
        open_.push_back({Place(std::move(container)), {}, {}});
        return true;
    }

    std::vector<Container> open_;
    Value* next_ = nullptr;
};

}  // namespace

// [SECTION] Public functions

Value Parse(std::string_view text) {
    TreeBuilder builder;
    ReadEvents(text, builder);
    return std::move(builder.Root);
}

void RefuseNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) throw JsonException("JSON text holds a NUL byte");
}

std::string Write(const Value& value) {
    std::string out;
    WriteValue(out, value, 0);
    return out;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            AppendAscii(out, text[i]);
            ++i;
            continue;
        }
        // Bytes that are not UTF-8 are written as the replacement character.
        AppendCodePoint(out, utf8::DecodeNext(text, i));
    }
    out += '"';
    return out;
}

bool IsDefault(const Value& value) {
    switch (value.type()) {
        case Value::value_t::null: return true;
        case Value::value_t::boolean: return !value.get<bool>();
        case Value::value_t::number_integer: return value.get<int64_t>() == 0;
        case Value::value_t::number_unsigned: return value.get<uint64_t>() == 0;
        case Value::value_t::number_float: return value.get<double>() == 0.0;
        default: return false;
    }
}

void SetProperty(Value& object, const std::string& name, Value value) {
    if (!object.is_object()) object = Value::object();
    if (!IsDefault(value)) object[name] = std::move(value);
}

const Value* FindProperty(const Value& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto member = object.find(name);
    return member == object.end() ? nullptr : &*member;
}

const Value* FindNonNullProperty(const Value& object, std::string_view name) {
    const Value* member = FindProperty(object, name);
    return member != nullptr && !member->is_null() ? member : nullptr;
}

const Value& RequireObject(const Value& value, std::string_view what) {
    if (!value.is_object()) {
        throw JsonException("Expected an object for " + std::string(what) + ", found " + KindName(value));
    }
    return value;
}

const Value& RequireArray(const Value& value, std::string_view what) {
    if (!value.is_array()) {
        throw JsonException("Expected an array for " + std::string(what) + ", found " + KindName(value));
    }
    return value;
}

int32_t ToInt32(const Value& value) {
    constexpr int64_t Low = std::numeric_limits<int32_t>::min();
    constexpr int64_t High = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned() && value.get<uint64_t>() <= static_cast<uint64_t>(High)) {
        return static_cast<int32_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        auto number = value.get<int64_t>();
        if (number >= Low && number <= High) return static_cast<int32_t>(number);
    }
    throw JsonException(std::string("Expected a 32-bit integer, found ") + KindName(value) + " " + value.dump());
}

bool ToBool(const Value& value) {
    if (!value.is_boolean()) throw JsonException(std::string("Expected true or false, found ") + KindName(value));
    return value.get<bool>();
}

std::string ToString(const Value& value) {
    if (!value.is_string()) throw JsonException(std::string("Expected a string, found ") + KindName(value));
    return value.get<std::string>();
}

void ReadProperty(const Value& object, std::string_view name, int32_t& target) {
    if (const Value* member = FindProperty(object, name)) target = ToInt32(*member);
}

void ReadProperty(const Value& object, std::string_view name, bool& target) {
    if (const Value* member = FindProperty(object, name)) target = ToBool(*member);
}

void ReadProperty(const Value& object, std::string_view name, std::string& target) {
    if (const Value* member = FindNonNullProperty(object, name)) target = ToString(*member);
}

}  // namespace wembric::json
