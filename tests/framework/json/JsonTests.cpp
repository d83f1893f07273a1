/*
 * Pins down the JSON layer. The writer's two-space layout, member order, number forms and
 * ASCII-only escaping are checked. So are the parser's strict grammar, depth limit and handling of
 * repeated names. The property helpers skip default values on write, and on read they match names
 * exactly and leave absent members alone. Most cases compare whole written strings, so any change
 * in spacing or escaping shows up.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/json/Json.h"

namespace wembric::json {
namespace {

// Members are written in insertion order, not sorted, so Zeta comes before Alpha. Empty objects
// and arrays stay on one line as {} and [].
TEST(JsonWrite, IndentsByTwoSpacesAndKeepsMemberOrder) {
    Value root = Value::object();
    root["Zeta"] = 1;
    root["Alpha"] = Value::object();
    root["Alpha"]["List"] = Value::array({true, Value::object(), Value::array()});
    root["Empty"] = Value::object();
    root["Text"] = "plain";
    EXPECT_EQ(Write(root),
              "{\n"
              "  \"Zeta\": 1,\n"
              "  \"Alpha\": {\n"
              "    \"List\": [\n"
              "      true,\n"
              "      {},\n"
              "      []\n"
              "    ]\n"
              "  },\n"
              "  \"Empty\": {},\n"
              "  \"Text\": \"plain\"\n"
              "}");
}

TEST(JsonWrite, ScalarsAndNumbers) {
    EXPECT_EQ(Write(Value()), "null");
    EXPECT_EQ(Write(Value(-7)), "-7");
    // An unsigned value above the int32 range is written in full.
    EXPECT_EQ(Write(Value(4294967295u)), "4294967295");
    // 0.1 stays 0.1, and a whole double such as 2.0 loses its fraction.
    EXPECT_EQ(Write(Value(0.1)), "0.1");
    EXPECT_EQ(Write(Value(2.0)), "2");
    // Infinity has no JSON form, so writing it throws instead of producing text.
    EXPECT_THROW(Write(Value(std::numeric_limits<double>::infinity())), JsonException);
}

struct EscapeCase {
    std::string Text;
    std::string Written;
};

class JsonEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscape, WritesTheFrameworkEscapes) { EXPECT_EQ(Quote(GetParam().Text), GetParam().Written); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscape,
    ::testing::Values(EscapeCase{"Menu/Click.ogg", "\"Menu/Click.ogg\""},
                      EscapeCase{"<a href='x'>&\"+`</a>",
                                 "\"\\u003Ca href=\\u0027x\\u0027\\u003E\\u0026\\u0022\\u002B\\u0060\\u003C/a\\u003E\""},
                      EscapeCase{"a\\b\n\t\r\b\f", "\"a\\\\b\\n\\t\\r\\b\\f\""},
                      EscapeCase{std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\\u007F\""},
                      EscapeCase{std::string("\0", 1), "\"\\u0000\""},
                      EscapeCase{"Привет é", "\"\\u041F\\u0440\\u0438\\u0432\\u0435\\u0442 \\u00E9\""},
                      EscapeCase{"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""},
                      EscapeCase{"\xE2\x82\xAC", "\"\\u20AC\""},
                      EscapeCase{"a\xFF" "b\xC3", "\"a\\uFFFDb\\uFFFD\""},
                      EscapeCase{"\xC0\x80", "\"\\uFFFD\\uFFFD\""}));

// Names go through the same escaping as values.
TEST(JsonWrite, NamesAreEscapedToo) {
    Value root = Value::object();
    root["ключ"] = "";
    EXPECT_EQ(Write(root), "{\n  \"\\u043A\\u043B\\u044E\\u0447\": \"\"\n}");
}

// Parsing what Quote wrote gives back the same UTF-8, surrogate pair included.
TEST(JsonWrite, EscapedTextReadsBackUnchanged) {
    const std::string text = "Привет <b>&'\"</b> \xF0\x9F\x98\x80 \t\\";
    EXPECT_EQ(Parse(Quote(text)).get<std::string>(), text);
}

struct RejectCase {
    const char* Name;
    std::string Text;
};

class JsonReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(JsonReject, FailsWithJsonException) { EXPECT_THROW(Parse(GetParam().Text), JsonException); }

// Comments, trailing commas, single quotes, empty input, malformed UTF-8, a raw NUL inside a
// string, any text or NUL after the document, and nesting one level past MaxDepth all throw.
// TextAfterANul's length is 17: 8 bytes of object, the NUL, then 8 more.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReject,
    ::testing::Values(RejectCase{"LineComment", "{\n// note\n\"A\": 1}"},
                      RejectCase{"BlockComment", "{\"A\": /* one */ 1}"},
                      RejectCase{"TrailingCommaInObject", "{\"A\": 1,}"},
                      RejectCase{"TrailingCommaInArray", "[1, 2,]"},
                      RejectCase{"TextAfterTheDocument", "{} {}"},
                      RejectCase{"TextAfterANul", std::string("{\"A\": 1}\0{\"B\": 2}", 17)},
                      RejectCase{"NulAfterTheDocument", std::string("[]\0", 3)},
                      RejectCase{"NulInsideAString", std::string("\"a\0b\"", 5)},
                      RejectCase{"Empty", ""},
                      RejectCase{"SingleQuotes", "{'A': 1}"},
                      RejectCase{"MalformedUtf8", "\"\xFF\""},
                      RejectCase{"TooDeep", std::string(MaxDepth + 1, '[') + std::string(MaxDepth + 1, ']')}),
    [](const auto& info) { return info.param.Name; });

// A leading UTF-8 byte order mark is skipped. Exactly MaxDepth nested arrays still parse, the
// boundary next to TooDeep.
TEST(JsonParse, AcceptsAByteOrderMarkAndTheDeepestAllowedNesting) {
    EXPECT_EQ(Parse("\xEF\xBB\xBF{\"A\": 1}")["A"], 1);
    EXPECT_NO_THROW(Parse(std::string(MaxDepth, '[') + std::string(MaxDepth, ']')));
}

// Text already in the writer's layout comes back byte for byte.
TEST(JsonParse, KeepsWrittenOrderThroughARoundTrip) {
    const std::string text = "{\n  \"b\": 1,\n  \"a\": [\n    \"x\"\n  ],\n  \"c\": {}\n}";
    EXPECT_EQ(Write(Parse(text)), text);
}

// A repeated name stays where it first appeared but takes the last value: b is first with 2, and a
// is second with "last".
TEST(JsonParse, ARepeatedNameKeepsItsFirstPlaceAndTakesTheLastValue) {
    Value object = Parse(R"({"b": 1, "a": {"x": [1]}, "b": 2, "c": 3, "a": "last"})");
    EXPECT_EQ(Write(object), "{\n  \"b\": 2,\n  \"a\": \"last\",\n  \"c\": 3\n}");
}

// 1000 distinct members, then three repeats. The size stays 1000, order stays k0 to k999, and the
// repeats overwrite k500, k0 and k999 in place, even with their types changed.
TEST(JsonParse, ManyMembersKeepTheirOrderAndRepeatedNamesAreFoundAmongThem) {
    std::string text = "{";
    for (int i = 0; i < 1000; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += "\"k500\": -1, \"k0\": [], \"k999\": {}}";
    Value object = Parse(text);
    ASSERT_EQ(object.size(), 1000u);
    int index = 0;
    for (const auto& [name, value] : object.items()) {
        EXPECT_EQ(name, "k" + std::to_string(index)) << index;
        ++index;
    }
    EXPECT_EQ(object["k1"], 1);
    EXPECT_EQ(object["k500"], -1);
    EXPECT_TRUE(object["k0"].is_array());
    EXPECT_TRUE(object["k999"].is_object());
}

// SetProperty leaves out 0, false, null and 0.0, but keeps an empty text and an empty array. The
// table's own false member is kept because the skipping happens only in SetProperty.
TEST(JsonProperties, DefaultsAreLeftOutOfPropertiesOnly) {
    Value object = Value::object();
    SetProperty(object, "Zero", 0);
    SetProperty(object, "False", false);
    SetProperty(object, "Null", nullptr);
    SetProperty(object, "FloatZero", 0.0);
    SetProperty(object, "EmptyText", "");
    SetProperty(object, "EmptyList", Value::array());
    SetProperty(object, "Flags", 1024);
    SetProperty(object, "On", true);
    Value dictionary = Value::object();
    dictionary["Off"] = false;
    SetProperty(object, "Table", dictionary);
    EXPECT_EQ(Write(object),
              "{\n  \"EmptyText\": \"\",\n  \"EmptyList\": [],\n  \"Flags\": 1024,\n  \"On\": true,\n"
              "  \"Table\": {\n    \"Off\": false\n  }\n}");
}

// Read from its number, so "Method": 1 becomes Second.
enum class Method { First = 0, Second = 1 };

// Names must match exactly: Key gives 4, not key's 9, and KEY finds nothing. Missing and null
// members leave the target as it was. FindNonNullProperty treats null as absent, while
// FindProperty still finds it.
TEST(JsonProperties, ReadsByExactNameAndLeavesAbsentMembersAlone) {
    Value object = Parse(R"({"Key": 4, "key": 9, "On": true, "Name": "x", "Method": 1, "Nothing": null, "Extra": [1]})");
    int32_t key = -1, missing = 77;
    bool on = false;
    std::string name, nothing = "kept";
    Method method = Method::First;
    ReadProperty(object, "Key", key);
    ReadProperty(object, "Missing", missing);
    ReadProperty(object, "On", on);
    ReadProperty(object, "Name", name);
    ReadProperty(object, "Nothing", nothing);
    ReadProperty(object, "Method", method);
    EXPECT_EQ(key, 4);
    EXPECT_EQ(missing, 77);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "x");
    EXPECT_EQ(nothing, "kept");
    EXPECT_EQ(method, Method::Second);
    EXPECT_EQ(FindProperty(object, "KEY"), nullptr);
    EXPECT_EQ(FindNonNullProperty(object, "Nothing"), nullptr);
    EXPECT_NE(FindProperty(object, "Nothing"), nullptr);
}

// An int32 read rejects text, a real even when whole (4.0), null, and values one past either end
// of the int32 range. The exact limits are accepted.
TEST(JsonProperties, WrongKindsFail) {
    Value object = Parse(R"({"Text": "4", "Big": 2147483648, "Small": -2147483649, "Real": 4.0, "Null": null})");
    int32_t number = 0;
    bool flag = false;
    for (const char* name : {"Text", "Big", "Real", "Null", "Small"}) {
        EXPECT_THROW(ReadProperty(object, name, number), JsonException) << name;
    }
    EXPECT_THROW(ReadProperty(object, "Text", flag), JsonException);
    EXPECT_EQ(ToInt32(Parse("-2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ToInt32(Parse("2147483647")), std::numeric_limits<int32_t>::max());
    // Requiring the wrong container kind throws.
    EXPECT_THROW(RequireObject(Parse("[]"), "root"), JsonException);
    EXPECT_THROW(RequireArray(Parse("{}"), "list"), JsonException);
}

// FillList appends after existing entries. FillDictionary overwrites matching keys and keeps the
// others. Keys are matched case-sensitively, so "default" is added as a new entry. Filling a list
// from an object throws.
TEST(JsonCollections, AreFilledInPlace) {
    std::vector<std::string> list{"kept"};
    FillList(Parse(R"(["a", "b"])"), list, [](const Value& element) { return ToString(element); });
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b"}));

    std::map<std::string, bool> table{{"Default", true}, {"Other", true}};
    FillDictionary(Parse(R"({"Default": false, "default": true, "Default": false})"), table,
                   [](const Value& value) { return ToBool(value); });
    EXPECT_EQ(table, (std::map<std::string, bool>{{"Default", false}, {"Other", true}, {"default", true}}));
    EXPECT_THROW(FillList(Parse("{}"), list, [](const Value&) { return std::string(); }), JsonException);
}

}  // namespace
}  // namespace wembric::json
