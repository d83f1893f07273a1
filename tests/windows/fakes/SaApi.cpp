// Stand-in for "saapi.dll". SA_IsRunning reports the state "SystemAccess.Running".
#include "StandIn.h"

namespace {
const char* const Library = "saapi.dll";
}

// Takes char text, which is recorded with kind 'a' as bytes.
STAND_IN_EXPORT int __stdcall SA_SayW(const char* text) {
    RecordCall(Library, "SA_SayW", "a", text);
    return IgnoredResult;
}

STAND_IN_EXPORT int __stdcall SA_StopAudio() {
    RecordCall(Library, "SA_StopAudio", "");
    return IgnoredResult;
}

// Returns the "SystemAccess.Running" state, which is 0 until a test sets it.
STAND_IN_EXPORT int __stdcall SA_IsRunning() {
    RecordCall(Library, "SA_IsRunning", "");
    return ReportedState("SystemAccess.Running");
}
