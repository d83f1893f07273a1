// Stand-in for "zdsrapi.dll". GetSpeakState reports the state "ZDSR.SpeakState".
#include "StandIn.h"

namespace {
const char* const Library = "zdsrapi.dll";
}

// Records type, channelName and keyDownInterrupt in that order; a null channelName is recorded as
// "null".
STAND_IN_EXPORT int __stdcall InitTTS(int type, const wchar_t* channelName, int keyDownInterrupt) {
    RecordCall(Library, "InitTTS", "iwi", type, channelName, keyDownInterrupt);
    return IgnoredResult;
}

STAND_IN_EXPORT int __stdcall Speak(const wchar_t* text, int interrupt) {
    RecordCall(Library, "Speak", "wi", text, interrupt);
    return IgnoredResult;
}

// Returns the "ZDSR.SpeakState" state set by the test; the call is recorded each time availability
// is tested.
STAND_IN_EXPORT int __stdcall GetSpeakState() {
    RecordCall(Library, "GetSpeakState", "");
    return ReportedState("ZDSR.SpeakState");
}

STAND_IN_EXPORT void __stdcall StopSpeak() { RecordCall(Library, "StopSpeak", ""); }
