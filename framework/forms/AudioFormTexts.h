// The framework's built-in texts of audio-form controls (kinds of control, states, positions) in
// English, Czech, Indonesian, Russian, Serbian and Turkish, chosen by the current culture that the
// language pack sets.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/Culture.h"

namespace wembric {

class AudioFormTexts {
public:
    // The resource set itself, English as its neutral texts.
    static const ResourceSet& Resources();
    // The text of a key in the current culture; the empty text for an unknown key.
    static std::string Get(std::string_view key);
    // "{0} of {1}" in the current culture, filled with the two numbers.
    static std::string ItemsCount(int index, int count);
    // A text with "{0}" and "{1}" filled in.
    static std::string Fill(std::string text, std::string_view first, std::string_view second = {});
};

}  // namespace wembric
