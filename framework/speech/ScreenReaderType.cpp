/*
 * Gives each ScreenReaderType member its own name as text.
 */
#include "framework/speech/ScreenReaderType.h"

namespace wembric::orvatel {

std::string_view ScreenReaderTypeName(ScreenReaderType type) {
    switch (type) {
        case ScreenReaderType::Non: return "Non";
        case ScreenReaderType::NVDA: return "NVDA";
        case ScreenReaderType::Jaws: return "Jaws";
        case ScreenReaderType::ZDSR: return "ZDSR";
        case ScreenReaderType::SAPI: return "SAPI";
        case ScreenReaderType::SystemAccess: return "SystemAccess";
        case ScreenReaderType::SpeechDispatcher: return "SpeechDispatcher";
    }
    // A value outside the members falls through the switch and gets an empty view, which
    // operator<< prints as the number instead.
    return {};
}

}  // namespace wembric::orvatel
