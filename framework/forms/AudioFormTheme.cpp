/*
 * Answers the theme's sound lookups and converts a theme to and from JSON. Every lookup goes
 * through Lookup, which tries the control's own name and then, only when the control allows it,
 * the "Default" entry; an absent entry and an empty sound name both end as no sound. Parse and
 * ToString use the same seven property names, so a written theme reads back with the same tables.
 */
#include "framework/forms/AudioFormTheme.h"

#include "framework/json/Json.h"

namespace wembric {

namespace {

// The entry for a name, or the "Default" entry when the name has none and the control allows it.
template <class Map>
const typename Map::mapped_type* Lookup(const Map& table, const std::string& name, bool useDefault) {
    // E.g. with only "Default" mapped to "click", the name "OK" yields "click" when useDefault is
    // true and null when it is false; a name with its own entry never reaches "Default".
    auto entry = table.find(name);
    if (entry == table.end() && useDefault) entry = table.find(AudioFormTheme::DefaultEntry);
    return entry == table.end() ? nullptr : &entry->second;
}

std::string SoundOf(const AudioFormTheme::SoundTable& table, const std::string& name, bool useDefault) {
    const std::string* sound = Lookup(table, name, useDefault);
    return sound == nullptr ? std::string() : *sound;
}

// A null sound name stands for no sound.
std::string ReadSoundName(const json::Value& value) {
    // Storing the empty name makes a null entry silent, because PlaySound skips empty names.
    return value.is_null() ? std::string() : json::ToString(value);
}

std::vector<std::string> ReadSoundNames(const json::Value& value) {
    std::vector<std::string> names;
    // A null list leaves the vector empty, which CheckboxStateChangeSound treats as no sound.
    if (!value.is_null()) json::FillList(value, names, ReadSoundName);
    return names;
}

template <class Map, class ReadEntry>
void ReadTable(const json::Value& theme, const char* property, Map& table, ReadEntry&& readEntry) {
    // A property that is missing or null leaves its table empty instead of failing.
    if (const json::Value* member = json::FindNonNullProperty(theme, property)) {
        json::FillDictionary(*member, table, readEntry);
    }
}

template <class Map, class WriteEntry>
void WriteTable(json::Value& theme, const char* property, const Map& table, WriteEntry&& writeEntry) {
    // Each table is written as an object, an empty one as {}, so every property appears in the
    // output.
    json::Value object = json::Value::object();
    for (const auto& [name, value] : table) object[name] = writeEntry(value);
    theme[property] = std::move(object);
}

json::Value SoundValue(const std::string& sound) { return sound; }

}  // namespace

std::string AudioFormTheme::ElementClickSound(const std::string& name, bool useDefault) const {
    return SoundOf(ElementClickSounds, name, useDefault);
}

std::string AudioFormTheme::ListMoveSound(const std::string& name, bool useDefault) const {
    return SoundOf(ListMoveSounds, name, useDefault);
}

std::string AudioFormTheme::SliderIndexChangeSound(const std::string& name, bool useDefault) const {
    return SoundOf(SliderIndexChangeSounds, name, useDefault);
}

std::string AudioFormTheme::TabSwitchSound(const std::string& name, bool useDefault) const {
    return SoundOf(TabSwitchSounds, name, useDefault);
}

std::string AudioFormTheme::TreeIndexChangeSound(const std::string& name, bool useDefault) const {
    return SoundOf(TreeIndexChangeSounds, name, useDefault);
}

std::string AudioFormTheme::CheckboxStateChangeSound(const std::string& name, bool useDefault,
                                                     bool checked) const {
    const auto* sounds = Lookup(CheckboxStateChangeSounds, name, useDefault);
    // A named entry with fewer than two names returns here without trying "Default", because
    // Lookup already found the name. E.g. ["off", "on"] gives "on" when checked and "off" when
    // unchecked.
    if (sounds == nullptr || sounds->size() < 2) return {};
    return (*sounds)[checked ? 1 : 0];
}

bool AudioFormTheme::SliderPanEnabled(const std::string& name, bool useDefault) const {
    const bool* enabled = Lookup(SliderPanEnabledStates, name, useDefault);
    // A missing entry means no panning.
    return enabled != nullptr && *enabled;
}

std::string AudioFormTheme::ToString() const {
    json::Value theme = json::Value::object();
    WriteTable(theme, "ElementClickSounds", ElementClickSounds, SoundValue);
    WriteTable(theme, "ListMoveSounds", ListMoveSounds, SoundValue);
    WriteTable(theme, "CheckboxStateChangeSounds", CheckboxStateChangeSounds,
               [](const std::vector<std::string>& sounds) { return json::Value(sounds); });
    WriteTable(theme, "SliderIndexChangeSounds", SliderIndexChangeSounds, SoundValue);
    WriteTable(theme, "SliderPanEnabledStates", SliderPanEnabledStates,
               [](bool enabled) { return json::Value(enabled); });
    WriteTable(theme, "TabSwitchSounds", TabSwitchSounds, SoundValue);
    WriteTable(theme, "TreeIndexChangeSounds", TreeIndexChangeSounds, SoundValue);
    return json::Write(theme);
}

AudioFormTheme AudioFormTheme::Parse(const std::string& text) {
    json::Value document = json::Parse(text);
    // RequireObject checks the parsed document before any table is read; tables absent from the
    // text stay empty in the returned theme.
    const json::Value& object = json::RequireObject(document, "AudioFormTheme");
    AudioFormTheme theme;
    ReadTable(object, "ElementClickSounds", theme.ElementClickSounds, ReadSoundName);
    ReadTable(object, "ListMoveSounds", theme.ListMoveSounds, ReadSoundName);
    ReadTable(object, "CheckboxStateChangeSounds", theme.CheckboxStateChangeSounds, ReadSoundNames);
    ReadTable(object, "SliderIndexChangeSounds", theme.SliderIndexChangeSounds, ReadSoundName);
    ReadTable(object, "SliderPanEnabledStates", theme.SliderPanEnabledStates, json::ToBool);
    ReadTable(object, "TabSwitchSounds", theme.TabSwitchSounds, ReadSoundName);
    ReadTable(object, "TreeIndexChangeSounds", theme.TreeIndexChangeSounds, ReadSoundName);
    return theme;
}

}  // namespace wembric
