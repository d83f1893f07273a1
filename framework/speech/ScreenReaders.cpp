/*
 * Wraps each speech back end behind IScreenReader. The screen readers and the system voice call
 * functions resolved from their client libraries, while Speech Dispatcher hands text to a
 * SpeechDispatcherThread. Each static IsAvailable probes without keeping anything, and each
 * constructor resolves the functions again through RequireApi. The LoadApi overloads are told
 * apart by the type of the null pointer passed in, so one template serves every reader.
 */
#include "framework/speech/ScreenReaders.h"

#include <optional>

#include "framework/platform/ProcessList.h"
#include "framework/speech/OrvatelSettings.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechExceptions.h"
#include "framework/speech/TextEncoding.h"

namespace wembric::orvatel::screenreaders {

namespace {

// Resolves the functions a back end calls; nothing when its library or one function is missing.
std::optional<NVDA::Api> LoadApi(const NVDA*) {
    auto* library = LoadClientLibrary(NVDA::LibraryName);
    NVDA::Api api;
    // An Api is returned only when the library loaded and every ResolveFunction call succeeded;
    // the chain stops at the first failure.
    if (!library || !ResolveFunction(*library, "nvdaController_speakText", api.SpeakText) ||
        !ResolveFunction(*library, "nvdaController_cancelSpeech", api.CancelSpeech)) {
        return std::nullopt;
    }
    return api;
}

std::optional<Jaws::Api> LoadApi(const Jaws*) {
    auto* library = LoadClientLibrary(Jaws::LibraryName);
    Jaws::Api api;
    if (!library || !ResolveFunction(*library, "JFWSayString", api.SayString) ||
        !ResolveFunction(*library, "JFWStopSpeech", api.StopSpeech)) {
        return std::nullopt;
    }
    return api;
}

std::optional<ZDSR::Api> LoadApi(const ZDSR*) {
    auto* library = LoadClientLibrary(ZDSR::LibraryName);
    ZDSR::Api api;
    if (!library || !ResolveFunction(*library, "InitTTS", api.InitTTS) ||
        !ResolveFunction(*library, "Speak", api.Speak) ||
        !ResolveFunction(*library, "GetSpeakState", api.GetSpeakState) ||
        !ResolveFunction(*library, "StopSpeak", api.StopSpeak)) {
        return std::nullopt;
    }
    return api;
}

std::optional<SystemAccess::Api> LoadApi(const SystemAccess*) {
    auto* library = LoadClientLibrary(SystemAccess::LibraryName);
    SystemAccess::Api api;
    if (!library || !ResolveFunction(*library, "SA_SayW", api.SayW) ||
        !ResolveFunction(*library, "SA_StopAudio", api.StopAudio) ||
        !ResolveFunction(*library, "SA_IsRunning", api.IsRunning)) {
        return std::nullopt;
    }
    return api;
}

std::optional<Sapi::Api> LoadApi(const Sapi*) {
    auto* library = LoadClientLibrary(Sapi::LibraryName);
    Sapi::Api api;
    if (!library || !ResolveFunction(*library, "Initialize", api.Initialize) ||
        !ResolveFunction(*library, "Terminate", api.Terminate) || !ResolveFunction(*library, "Speak", api.Speak) ||
        !ResolveFunction(*library, "IsSpeaking", api.IsSpeaking) || !ResolveFunction(*library, "Stop", api.Stop)) {
        return std::nullopt;
    }
    return api;
}

// The functions of a back end that is being made; it cannot exist without them.
template <class Reader>
typename Reader::Api RequireApi() {
    // The null pointer only picks the LoadApi overload for Reader and is never used. A failed load
    // becomes an exception, so a constructed back end never holds a partly resolved Api.
    auto api = LoadApi(static_cast<const Reader*>(nullptr));
    if (!api) throw NoScreenReadersAvailableException();
    return *api;
}

// The client library exists and loads, and the reader's process runs.
template <class Reader>
bool LibraryAndProcess(const char* processName) {
    // The file check runs first and the library is loaded last, only when the process runs; the
    // Api loaded here is discarded, and the constructor loads it again.
    return ClientLibraryExists(Reader::LibraryName) && platform::IsProcessRunning(processName) &&
           LoadApi(static_cast<const Reader*>(nullptr)).has_value();
}

}  // namespace

// [NVDA]

bool NVDA::IsAvailable() { return LibraryAndProcess<NVDA>("nvda"); }

NVDA::NVDA() : api_(RequireApi<NVDA>()) {}

void NVDA::Speak(const std::string& text, bool interrupt) {
    if (interrupt) api_.CancelSpeech();
    // The converted temporary lives until the call returns, so c_str stays valid. Interrupt here
    // means a cancel call before speaking, not a flag.
    api_.SpeakText(Utf8ToUtf16(text).c_str());
}

void NVDA::Stop() { api_.CancelSpeech(); }

// [JAWS]

bool Jaws::IsAvailable() { return LibraryAndProcess<Jaws>("jfw"); }

Jaws::Jaws() : api_(RequireApi<Jaws>()) {}

void Jaws::Speak(const std::string& text, bool interrupt) {
    if (interrupt) api_.StopSpeech();
    // JAWS gets the text converted to ANSI rather than UTF-16, as System Access does.
    api_.SayString(Utf8ToAnsi(text).c_str());
}

void Jaws::Stop() { api_.StopSpeech(); }

// [ZDSR]

bool ZDSR::IsAvailable() {
    if (!ClientLibraryExists(LibraryName)) return false;
    auto api = LoadApi(static_cast<const ZDSR*>(nullptr));
    // No process is checked: the library must load and GetSpeakState must return more than 2.
    return api && api->GetSpeakState() > 2;
}

// InitTTS runs once per instance, after RequireApi succeeded; its result is not checked.
ZDSR::ZDSR() : api_(RequireApi<ZDSR>()) { api_.InitTTS(0, nullptr, 1); }

void ZDSR::Speak(const std::string& text, bool interrupt) { api_.Speak(Utf8ToUtf16(text).c_str(), interrupt ? 1 : 0); }

void ZDSR::Stop() { api_.StopSpeak(); }

// [SYSTEM ACCESS]

bool SystemAccess::IsAvailable() {
    if (!ClientLibraryExists(LibraryName)) return false;
    auto api = LoadApi(static_cast<const SystemAccess*>(nullptr));
    return api && api->IsRunning() != 0;
}

SystemAccess::SystemAccess() : api_(RequireApi<SystemAccess>()) {}

void SystemAccess::Speak(const std::string& text, bool interrupt) {
    if (interrupt) api_.StopAudio();
    api_.SayW(Utf8ToAnsi(text).c_str());
}

void SystemAccess::Stop() { api_.StopAudio(); }

// [SYSTEM VOICE]

bool Sapi::IsAvailable() {
#ifdef _WIN32
    return ClientLibraryExists(LibraryName) && LoadApi(static_cast<const Sapi*>(nullptr)).has_value();
#else
    return false;
#endif
}

// Initialize pairs with Terminate in the destructor; copying is deleted, so Terminate runs once
// per Initialize.
Sapi::Sapi() : api_(RequireApi<Sapi>()) { api_.Initialize(); }

Sapi::~Sapi() { api_.Terminate(); }

void Sapi::Speak(const std::string& text, bool interrupt) { api_.Speak(Utf8ToUtf16(text).c_str(), 1, interrupt ? 1 : 0); }

void Sapi::Stop() {
    // Stop is called only while IsSpeaking returns nonzero.
    if (api_.IsSpeaking()) api_.Stop(1);
}

// [SPEECH DISPATCHER]

bool SpeechDispatcher::IsAvailable() {
#ifdef __linux__
    // No daemon is checked here; one that cannot be reached shows up later through ReportLost.
    return true;
#else
    return false;
#endif
}

// Failures go to Speech::ReportLost and recovery to Speech::ReportWorking, which clears the flag
// so the next failure counts as a new outage.
SpeechDispatcher::SpeechDispatcher(std::shared_ptr<SpeechClock> clock)
    : thread_(SpeechDispatcherClient::CurrentSettings(), OrvatelSettings::ClientName,
              {[](std::exception_ptr failure) { Speech::ReportLost(failure); }, [] { Speech::ReportWorking(); }},
              std::move(clock)) {}

void SpeechDispatcher::Speak(const std::string& text, bool interrupt) { thread_.Speak(text, interrupt); }

void SpeechDispatcher::Stop() { thread_.Stop(); }

bool SpeechDispatcher::WaitUntilSent(std::chrono::milliseconds timeout) { return thread_.WaitUntilSent(timeout); }

}  // namespace wembric::orvatel::screenreaders
