// The key map configurator's built-in texts in English, Czech, Indonesian, Russian, Serbian and
// Turkish, chosen by the current culture that the language pack sets.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/Culture.h"

namespace wembric {

class KeyMapConfiguratorInterface {
public:
    // The resource set itself, English as its neutral texts.
    static const ResourceSet& Resources();
    // The text of a name in the current culture; the empty text for an unknown name.
    static std::string Get(std::string_view name);
    // The text of a name with "{0}" replaced by the argument.
    static std::string Format(std::string_view name, std::string_view argument);
};

}  // namespace wembric
