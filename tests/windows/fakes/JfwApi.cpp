// Stand-in for "jfwapi.dll".
#include "StandIn.h"

namespace {
const char* const Library = "jfwapi.dll";
}

// Records the ANSI text and returns IgnoredResult, like every export here.
STAND_IN_EXPORT int __stdcall JFWSayString(const char* text) {
    RecordCall(Library, "JFWSayString", "a", text);
    return IgnoredResult;
}

STAND_IN_EXPORT int __stdcall JFWStopSpeech() {
    RecordCall(Library, "JFWStopSpeech", "");
    return IgnoredResult;
}
