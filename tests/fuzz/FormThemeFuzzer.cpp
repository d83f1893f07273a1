// Audio-form themes after decryption: the theme text read, every lookup asked for the "Default"
// entry and a named one, and the theme written and read back. Text that is not a theme is refused
// with the JSON reader's exception; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/json/Json.h"

using wembric::AudioFormTheme;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    AudioFormTheme theme;
    try {
        theme = AudioFormTheme::Parse(std::string(wembric::fuzzing::Text(data, size)));
    } catch (const wembric::json::JsonException&) {
        return 0;
    }
    for (const char* name : {"Default", "Slider", ""}) {
        for (bool useDefault : {false, true}) {
            theme.ElementClickSound(name, useDefault);
            theme.ListMoveSound(name, useDefault);
            theme.SliderIndexChangeSound(name, useDefault);
            theme.TabSwitchSound(name, useDefault);
            theme.TreeIndexChangeSound(name, useDefault);
            theme.CheckboxStateChangeSound(name, useDefault, false);
            theme.CheckboxStateChangeSound(name, useDefault, true);
            theme.SliderPanEnabled(name, useDefault);
        }
    }
    // What the theme writes, it reads.
    AudioFormTheme::Parse(theme.ToString());
    return 0;
}
