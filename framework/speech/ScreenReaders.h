// The speech back ends. The screen readers (NVDA, JAWS, ZDSR, System Access) and the system voice
// speak through their makers' client libraries in the library folder; on a system where a library
// is missing or cannot be loaded, its back end reports itself unavailable. Speech Dispatcher is
// spoken to over its socket.
#pragma once

#include <memory>
#include <string>

#include "framework/speech/ClientLibrary.h"
#include "framework/speech/IScreenReader.h"
#include "framework/speech/SpeechDispatcherThread.h"

namespace wembric::orvatel::screenreaders {

// NVDA through "nvdaControllerClient.dll"; available while a process "nvda" runs.
class NVDA final : public IScreenReader {
public:
    struct Api {
        unsigned long(ORVATEL_CALL* SpeakText)(const char16_t* text) = nullptr;
        unsigned long(ORVATEL_CALL* CancelSpeech)() = nullptr;
    };
    static constexpr const char* LibraryName = "nvdaControllerClient.dll";

    static bool IsAvailable();
    // NoScreenReadersAvailableException when the library cannot be used.
    NVDA();
    ScreenReaderType Type() const override { return ScreenReaderType::NVDA; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    Api api_;
};

// JAWS through "jfwapi.dll"; available while a process "jfw" runs.
class Jaws final : public IScreenReader {
public:
    struct Api {
        int(ORVATEL_CALL* SayString)(const char* text) = nullptr;
        int(ORVATEL_CALL* StopSpeech)() = nullptr;
    };
    static constexpr const char* LibraryName = "jfwapi.dll";

    static bool IsAvailable();
    Jaws();
    ScreenReaderType Type() const override { return ScreenReaderType::Jaws; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    Api api_;
};

// ZDSR through "zdsrapi.dll"; available while the reader reports a speaking state above 2.
class ZDSR final : public IScreenReader {
public:
    struct Api {
        int(ORVATEL_CALL* InitTTS)(int type, const char16_t* channelName, int keyDownInterrupt) = nullptr;
        int(ORVATEL_CALL* Speak)(const char16_t* text, int interrupt) = nullptr;
        int(ORVATEL_CALL* GetSpeakState)() = nullptr;
        void(ORVATEL_CALL* StopSpeak)() = nullptr;
    };
    static constexpr const char* LibraryName = "zdsrapi.dll";

    static bool IsAvailable();
    ZDSR();
    ScreenReaderType Type() const override { return ScreenReaderType::ZDSR; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    Api api_;
};

// System Access through "saapi.dll"; available while the reader says it runs.
class SystemAccess final : public IScreenReader {
public:
    struct Api {
        int(ORVATEL_CALL* SayW)(const char* text) = nullptr;
        int(ORVATEL_CALL* StopAudio)() = nullptr;
        int(ORVATEL_CALL* IsRunning)() = nullptr;
    };
    static constexpr const char* LibraryName = "saapi.dll";

    static bool IsAvailable();
    SystemAccess();
    ScreenReaderType Type() const override { return ScreenReaderType::SystemAccess; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    Api api_;
};

// The system voice through "msSapiSpeech.dll"; Windows only. Initialized when made, terminated
// when released.
class Sapi final : public IScreenReader {
public:
    struct Api {
        int(ORVATEL_CALL* Initialize)() = nullptr;
        void(ORVATEL_CALL* Terminate)() = nullptr;
        int(ORVATEL_CALL* Speak)(const char16_t* text, int async, int interrupt) = nullptr;
        int(ORVATEL_CALL* IsSpeaking)() = nullptr;
        void(ORVATEL_CALL* Stop)(int purge) = nullptr;
    };
    static constexpr const char* LibraryName = "msSapiSpeech.dll";

    static bool IsAvailable();
    Sapi();
    ~Sapi() override;
    Sapi(const Sapi&) = delete;
    Sapi& operator=(const Sapi&) = delete;
    ScreenReaderType Type() const override { return ScreenReaderType::SAPI; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    Api api_;
};

// The Speech Dispatcher daemon, Linux only, spoken to from a speech thread of its own
// (SpeechDispatcherThread): Speak and Stop return at once, whatever the daemon does. Its failures
// go to Speech::ReportLost, once per outage.
class SpeechDispatcher final : public IScreenReader {
public:
    static bool IsAvailable();
    // Starts the speech thread with the client's settings as they are now; the connection (named
    // with OrvatelSettings::ClientName) is made at the first request. Tests pass a clock of their own.
    explicit SpeechDispatcher(std::shared_ptr<SpeechClock> clock = SpeechClock::Steady());
    ScreenReaderType Type() const override { return ScreenReaderType::SpeechDispatcher; }
    void Speak(const std::string& text, bool interrupt) override;
    // Drops what waits to be sent and sends "CANCEL SELF".
    void Stop() override;
    // Waits at most the timeout until every text given so far was sent to the daemon (or could
    // not be, the daemon being out of reach); true when all were sent, false when one given before
    // the call was lost (SpeechDispatcherThread::WaitUntilSent).
    bool WaitUntilSent(std::chrono::milliseconds timeout) override;

private:
    SpeechDispatcherThread thread_;
};

}  // namespace wembric::orvatel::screenreaders
