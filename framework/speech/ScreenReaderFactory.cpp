/*
 * Maps each ScreenReaderType to its back-end class in screenreaders. IsAvailable asks that class's
 * static test, and Create constructs a new instance. Non, and any value matching no case, falls
 * out of the switch to false or null.
 */
#include "framework/speech/ScreenReaderFactory.h"

#include "framework/speech/ScreenReaders.h"

namespace wembric::orvatel {

bool SystemScreenReaderFactory::IsAvailable(ScreenReaderType type) {
    using namespace screenreaders;
    switch (type) {
        case ScreenReaderType::NVDA: return NVDA::IsAvailable();
        case ScreenReaderType::Jaws: return Jaws::IsAvailable();
        case ScreenReaderType::ZDSR: return ZDSR::IsAvailable();
        case ScreenReaderType::SAPI: return Sapi::IsAvailable();
        case ScreenReaderType::SystemAccess: return SystemAccess::IsAvailable();
        case ScreenReaderType::SpeechDispatcher: return SpeechDispatcher::IsAvailable();
        // Listing Non keeps the switch covering every enumerator; out-of-range values also reach
        // the return below.
        case ScreenReaderType::Non: break;
    }
    return false;
}

std::unique_ptr<IScreenReader> SystemScreenReaderFactory::Create(ScreenReaderType type) {
    using namespace screenreaders;
    switch (type) {
        // Each call makes a fresh back end; the output keeps only the one it switches to.
        case ScreenReaderType::NVDA: return std::make_unique<NVDA>();
        case ScreenReaderType::Jaws: return std::make_unique<Jaws>();
        case ScreenReaderType::ZDSR: return std::make_unique<ZDSR>();
        case ScreenReaderType::SAPI: return std::make_unique<Sapi>();
        case ScreenReaderType::SystemAccess: return std::make_unique<SystemAccess>();
        case ScreenReaderType::SpeechDispatcher: return std::make_unique<SpeechDispatcher>();
        case ScreenReaderType::Non: break;
    }
    return nullptr;
}

}  // namespace wembric::orvatel
