// Class-wide settings of the speech back ends.
#pragma once

#include <string>

namespace wembric::orvatel {

struct OrvatelSettings {
    // The folder in which each back end looks for its client library; the game sets "lib/".
    static std::string LibraryDirectory;
    // The client part of the name given to Speech Dispatcher.
    static std::string ClientName;
};

}  // namespace wembric::orvatel
