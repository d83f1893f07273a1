/*
 * Checks that AudioFormTheme parses its sound and pan tables from JSON text, looks them up by
 * control name with an optional fallback to "Default", writes them back as indented JSON that
 * parses to the same tables, and throws json::JsonException on text that is not a theme object.
 * SampleTheme builds the one theme shared by the lookup and round-trip tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/forms/AudioFormTheme.h"
#include "framework/json/Json.h"

namespace wembric {
namespace {

AudioFormTheme SampleTheme() {
    // The sample holds an empty entry ("quiet"), keys that differ only in case ("Ok" and "ok"), a
    // one-element checkbox list, a null table and an unknown top-level key, and Parse accepts all
    // of them without throwing.
    return AudioFormTheme::Parse(R"({
  "ElementClickSounds": {"Default": "Menu/Click.ogg", "quiet": "", "Ok": "Menu/Ok.ogg", "ok": "Menu/ok2.ogg"},
  "ListMoveSounds": {"Default": "Menu/Move.ogg"},
  "CheckboxStateChangeSounds": {"Default": ["Menu/Off.ogg", "Menu/On.ogg"], "single": ["Menu/One.ogg"]},
  "SliderIndexChangeSounds": {"vol": "Menu/Slide.ogg"},
  "SliderPanEnabledStates": {"Default": true, "flat": false},
  "TabSwitchSounds": null,
  "TreeIndexChangeSounds": {"tree": "Menu/Tree.ogg"},
  "Unknown": {"x": 1}
})");
}

// Each case queries every sound kind and the pan flag for one name, with or without the "Default"
// fallback. Without a fallback, a missing name gives an empty string and pan false. "single" has a
// one-element checkbox list, so both states come back empty even with the fallback. "flat" turns
// pan off over Default's true.
TEST(AudioFormThemeTest, LooksUpByNameWithTheDefaultFallback) {
    AudioFormTheme theme = SampleTheme();
    struct Case {
        std::string Name;
        bool UseDefault;
        std::string Click, Move, Slider, Tab, Tree, Unchecked, Checked;
        bool Pan;
    };
    const Case cases[] = {
        {"any", true, "Menu/Click.ogg", "Menu/Move.ogg", "", "", "", "Menu/Off.ogg", "Menu/On.ogg", true},
        {"any", false, "", "", "", "", "", "", "", false},
        // An entry of the control's own name wins over "Default", even an empty or unusable one.
        {"quiet", true, "", "Menu/Move.ogg", "", "", "", "Menu/Off.ogg", "Menu/On.ogg", true},
        {"single", true, "Menu/Click.ogg", "Menu/Move.ogg", "", "", "", "", "", true},
        {"flat", true, "Menu/Click.ogg", "Menu/Move.ogg", "", "", "", "Menu/Off.ogg", "Menu/On.ogg", false},
        {"vol", false, "", "", "Menu/Slide.ogg", "", "", "", "", false},
        {"tree", false, "", "", "", "", "Menu/Tree.ogg", "", "", false},
        // Names compare case-sensitively.
        {"Ok", false, "Menu/Ok.ogg", "", "", "", "", "", "", false},
        {"ok", false, "Menu/ok2.ogg", "", "", "", "", "", "", false},
        {"OK", true, "Menu/Click.ogg", "Menu/Move.ogg", "", "", "", "Menu/Off.ogg", "Menu/On.ogg", true},
    };
    for (const auto& c : cases) {
        // The trace names both the control name and the fallback choice, because "any" appears
        // twice.
        SCOPED_TRACE(c.Name + (c.UseDefault ? " with default" : " without default"));
        EXPECT_EQ(theme.ElementClickSound(c.Name, c.UseDefault), c.Click);
        EXPECT_EQ(theme.ListMoveSound(c.Name, c.UseDefault), c.Move);
        EXPECT_EQ(theme.SliderIndexChangeSound(c.Name, c.UseDefault), c.Slider);
        EXPECT_EQ(theme.TabSwitchSound(c.Name, c.UseDefault), c.Tab);
        EXPECT_EQ(theme.TreeIndexChangeSound(c.Name, c.UseDefault), c.Tree);
        EXPECT_EQ(theme.CheckboxStateChangeSound(c.Name, c.UseDefault, false), c.Unchecked);
        EXPECT_EQ(theme.CheckboxStateChangeSound(c.Name, c.UseDefault, true), c.Checked);
        EXPECT_EQ(theme.SliderPanEnabled(c.Name, c.UseDefault), c.Pan);
    }
}

// ToString writes all seven tables in a fixed order with two-space indentation, including ones
// never set, which come out as {}.
TEST(AudioFormThemeTest, WritesIndentedJsonThatReadsBackTheSameTables) {
    AudioFormTheme theme;
    theme.ElementClickSounds["Default"] = "Menu/Click.ogg";
    theme.CheckboxStateChangeSounds["Default"] = {"Menu/Off.ogg", "Menu/On.ogg"};
    theme.SliderPanEnabledStates["flat"] = false;
    EXPECT_EQ(theme.ToString(),
              "{\n"
              "  \"ElementClickSounds\": {\n"
              "    \"Default\": \"Menu/Click.ogg\"\n"
              "  },\n"
              "  \"ListMoveSounds\": {},\n"
              "  \"CheckboxStateChangeSounds\": {\n"
              "    \"Default\": [\n"
              "      \"Menu/Off.ogg\",\n"
              "      \"Menu/On.ogg\"\n"
              "    ]\n"
              "  },\n"
              "  \"SliderIndexChangeSounds\": {},\n"
              "  \"SliderPanEnabledStates\": {\n"
              "    \"flat\": false\n"
              "  },\n"
              "  \"TabSwitchSounds\": {},\n"
              "  \"TreeIndexChangeSounds\": {}\n"
              "}");

    AudioFormTheme sample = SampleTheme();
    // Round trip: parse the sample, write it, and parse that text again.
    AudioFormTheme again = AudioFormTheme::Parse(sample.ToString());
    EXPECT_EQ(again.ElementClickSounds, sample.ElementClickSounds);
    // Four entries, Default, quiet, Ok and ok, so the empty value and the two keys differing only
    // in case all survive the round trip.
    EXPECT_EQ(again.ElementClickSounds.size(), 4u);
    EXPECT_EQ(again.ListMoveSounds, sample.ListMoveSounds);
    EXPECT_EQ(again.CheckboxStateChangeSounds, sample.CheckboxStateChangeSounds);
    EXPECT_EQ(again.SliderIndexChangeSounds, sample.SliderIndexChangeSounds);
    EXPECT_EQ(again.SliderPanEnabledStates, sample.SliderPanEnabledStates);
    // The sample's null TabSwitchSounds reads back as an empty table.
    EXPECT_TRUE(again.TabSwitchSounds.empty());
    EXPECT_EQ(again.TreeIndexChangeSounds, sample.TreeIndexChangeSounds);
}

TEST(AudioFormThemeTest, RejectsTextThatIsNotAThemeObject) {
    // Rejected in turn: a top-level array, empty text, a table that is not an object, a number
    // where a path is expected, a string where a checkbox list is expected, a string where a
    // boolean is expected, a comment, and a trailing comma.
    const char* texts[] = {
        "[]",
        "",
        R"({"ListMoveSounds": 5})",
        R"({"ListMoveSounds": {"a": 5}})",
        R"({"CheckboxStateChangeSounds": {"a": "Menu/On.ogg"}})",
        R"({"SliderPanEnabledStates": {"a": "yes"}})",
        "{\"ListMoveSounds\": {}, // note\n}",
        R"({"ListMoveSounds": {},})",
    };
    for (const char* text : texts) {
        EXPECT_THROW(AudioFormTheme::Parse(text), json::JsonException) << text;
    }
}

}  // namespace
}  // namespace wembric
