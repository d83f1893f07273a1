// Stand-in for "nvdaControllerClient.dll".
#include "StandIn.h"

namespace {
const char* const Library = "nvdaControllerClient.dll";
}

// Records the text as UTF-16 units; the result is IgnoredResult converted to unsigned long.
STAND_IN_EXPORT unsigned long __stdcall nvdaController_speakText(const wchar_t* text) {
    RecordCall(Library, "nvdaController_speakText", "w", text);
    return IgnoredResult;
}

STAND_IN_EXPORT unsigned long __stdcall nvdaController_cancelSpeech() {
    RecordCall(Library, "nvdaController_cancelSpeech", "");
    return IgnoredResult;
}
