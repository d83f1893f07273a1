// The built-in texts of the recordings menu and the recording player screen in English, Czech,
// Indonesian, Russian, Serbian and Turkish, chosen by the current culture that the language pack
// sets; a culture without its own texts hears the English ones.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "framework/core/Culture.h"

namespace wembric {

class RecordingPlayerScreenInterface {
public:
    // The resource set itself, English as its neutral texts.
    static const ResourceSet& Resources();
    // The text of a name in the current culture; the empty text for an unknown name.
    static std::string Get(std::string_view name);
    // The text of a name with "{0}", "{1}"... replaced by the arguments in order; a placeholder
    // without an argument stays as it is, and argument texts are never scanned again.
    static std::string Format(std::string_view name, std::initializer_list<std::string_view> arguments);
};

}  // namespace wembric
