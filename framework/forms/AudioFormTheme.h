// Which sound each audio-form control plays, by control name: when it is clicked, when a list or
// tree moves, when a checkbox changes state, when a slider's value changes (and whether that sound
// is panned by the slider's position) and when a tab control switches pages. The entry "Default"
// serves every control that allows the fallback. Themes are stored as the framework's JSON.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wembric {

class AudioFormTheme {
public:
    using SoundTable = std::map<std::string, std::string>;

    // The name of the fallback entry.
    static constexpr const char* DefaultEntry = "Default";

    SoundTable ElementClickSounds;
    SoundTable ListMoveSounds;
    // Index 0 is played when a checkbox becomes unchecked, index 1 when it becomes checked.
    std::map<std::string, std::vector<std::string>> CheckboxStateChangeSounds;
    SoundTable SliderIndexChangeSounds;
    std::map<std::string, bool> SliderPanEnabledStates;
    SoundTable TabSwitchSounds;
    SoundTable TreeIndexChangeSounds;

    // Lookups: the entry for the control's name; when there is none and the control uses the
    // default theme, the "Default" entry; otherwise the empty name (no sound).
    std::string ElementClickSound(const std::string& name, bool useDefault) const;
    std::string ListMoveSound(const std::string& name, bool useDefault) const;
    std::string SliderIndexChangeSound(const std::string& name, bool useDefault) const;
    std::string TabSwitchSound(const std::string& name, bool useDefault) const;
    std::string TreeIndexChangeSound(const std::string& name, bool useDefault) const;
    // The sound for a checkbox's new state; an entry with fewer than two names plays nothing and
    // does not fall back to "Default".
    std::string CheckboxStateChangeSound(const std::string& name, bool useDefault, bool checked) const;
    // Whether a slider's sound is panned by its position; false when neither entry exists.
    bool SliderPanEnabled(const std::string& name, bool useDefault) const;

    // The theme as the framework's indented JSON.
    std::string ToString() const;
    // Reads a theme; text that is not a JSON object of this form throws json::JsonException.
    static AudioFormTheme Parse(const std::string& json);
};

}  // namespace wembric
