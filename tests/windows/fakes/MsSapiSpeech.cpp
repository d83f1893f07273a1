// Stand-in for "msSapiSpeech.dll". IsSpeaking reports the state "Sapi.Speaking".
#include "StandIn.h"

namespace {
const char* const Library = "msSapiSpeech.dll";
}

STAND_IN_EXPORT int __stdcall Initialize() {
    RecordCall(Library, "Initialize", "");
    return IgnoredResult;
}

STAND_IN_EXPORT void __stdcall Terminate() { RecordCall(Library, "Terminate", ""); }

STAND_IN_EXPORT int __stdcall Speak(const wchar_t* text, int async, int interrupt) {
    // Records async and interrupt as ints after the text, for example "Speak(u16:..., 1, 0)".
    RecordCall(Library, "Speak", "wii", text, async, interrupt);
    return IgnoredResult;
}

// The call itself is recorded, so tests can see whether IsSpeaking was asked; it returns the
// "Sapi.Speaking" state, which is 0 unless set.
STAND_IN_EXPORT int __stdcall IsSpeaking() {
    RecordCall(Library, "IsSpeaking", "");
    return ReportedState("Sapi.Speaking");
}

STAND_IN_EXPORT void __stdcall Stop(int purge) { RecordCall(Library, "Stop", "i", purge); }
