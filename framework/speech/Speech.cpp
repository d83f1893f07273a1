#include "framework/speech/Speech.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "framework/platform/Process.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric {

namespace {

// Set while speech is lost, so that one outage is reported once.
std::atomic<bool> speechLost{false};
// Set once the last words were spoken: nothing after them may cut them off. Set and tested under
// the output's lock, so that a text waiting for the lock when they are spoken is dropped too.
std::atomic<bool> lastWordsSpoken{false};

}  // namespace

bool Speech::Interrupt = true;
Event<orvatel::ScreenReaderSwitchedEventArgs> Speech::ScreenReaderSwitched;
std::function<void(std::exception_ptr)> Speech::FailureCallback;

namespace {

// Defined after FailureCallback, so that at the process's end the output (and with it the
// speech thread, which reports through the callback) is gone before the callback.
std::mutex holderLock;
// Shared, so a speaking thread keeps its output alive even while a test replaces it.
std::shared_ptr<orvatel::AdaptiveSpeechOutput> output;

// Set by the exit once it closed the output: from then on nothing is spoken, so that a text spoken
// after it (a worker telling its end as the process ends) makes no new output, and no new speech
// thread, while the statics are destroyed.
std::atomic<bool> outputClosed{false};

// The speech thread ends before the process's exit handlers run: they destroy what it reports to.
void CloseOutputBeforeExit() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        platform::BeforeExitProcess([] {
            std::shared_ptr<orvatel::AdaptiveSpeechOutput> closing;
            std::lock_guard lock(holderLock);
            outputClosed = true;
            closing.swap(output);
        });
    });
}

// Makes the output the one in use and forwards its switches to Speech::ScreenReaderSwitched.
void Install(std::shared_ptr<orvatel::AdaptiveSpeechOutput> made) {
    CloseOutputBeforeExit();
    made->ScreenReaderSwitched.Subscribe(
        [](orvatel::AdaptiveSpeechOutput*, orvatel::ScreenReaderSwitchedEventArgs args) {
            Speech::ScreenReaderSwitched.Invoke(args);
        });
    output = std::move(made);
}

// The output in use, made on first use; holderLock is held.
std::shared_ptr<orvatel::AdaptiveSpeechOutput> InstalledOutput() {
    if (!output) Install(std::make_shared<orvatel::AdaptiveSpeechOutput>());
    return output;
}

std::shared_ptr<orvatel::AdaptiveSpeechOutput> CurrentOutput() {
    std::lock_guard lock(holderLock);
    return InstalledOutput();
}

// The output to speak through, or nothing once the exit closed it.
std::shared_ptr<orvatel::AdaptiveSpeechOutput> OpenOutput() {
    std::lock_guard lock(holderLock);
    return outputClosed ? nullptr : InstalledOutput();
}

}  // namespace

orvatel::AdaptiveSpeechOutput& Speech::Output() { return *CurrentOutput(); }

void Speech::Speak(const std::string& text) { Speak(text, Interrupt); }

namespace {

// Lets the output choose its back end, then speaks through it; the output's lock is held.
void SpeakThrough(orvatel::AdaptiveSpeechOutput& output, const std::string& text, bool interrupt) {
    output.Checkup();
    if (auto* reader = output.CurrentScreenReader()) reader->Speak(text, interrupt);
}

}  // namespace

void Speech::Speak(const std::string& text, bool interrupt) {
    UseOutput([&](orvatel::AdaptiveSpeechOutput& output) {
        if (!lastWordsSpoken) SpeakThrough(output, text, interrupt);
    });
}

void Speech::SpeakLastWords(const std::string& text) {
    UseOutput([&](orvatel::AdaptiveSpeechOutput& output) {
        if (!lastWordsSpoken.exchange(true)) SpeakThrough(output, text, true);
    });
}

bool Speech::WaitUntilSent(std::chrono::milliseconds timeout) {
    std::shared_ptr<orvatel::IScreenReader> reader;
    {
        auto speech = OpenOutput();
        if (!speech) return true;
        std::lock_guard lock(speech->Mutex());
        reader = speech->SharedScreenReader();
    }
    return reader == nullptr || reader->WaitUntilSent(timeout);
}

void Speech::UseOutput(const std::function<void(orvatel::AdaptiveSpeechOutput&)>& use) {
    auto speech = OpenOutput();
    if (!speech) return;
    std::lock_guard lock(speech->Mutex());
    try {
        use(*speech);
    } catch (const orvatel::SocketException&) {
        ReportLost(std::current_exception());
    } catch (const orvatel::IOException&) {
        ReportLost(std::current_exception());
    }
}

void Speech::ReportLost(std::exception_ptr failure) {
    if (speechLost.exchange(true)) return;
    if (FailureCallback) {
        try {
            FailureCallback(failure);
            return;
        } catch (...) {
        }
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Speech was lost: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Speech was lost\n");
    }
}

void Speech::ReportWorking() { speechLost = false; }

void Speech::SetScreenReaderFactoryForTests(std::shared_ptr<orvatel::IScreenReaderFactory> factory,
                                            std::vector<orvatel::AdaptiveSpeechOutput::Priority> priorities) {
    std::lock_guard lock(holderLock);
    lastWordsSpoken = false;
    outputClosed = false;
    Install(std::make_shared<orvatel::AdaptiveSpeechOutput>(std::move(factory), std::move(priorities)));
}

void Speech::ResetForTests() {
    std::lock_guard lock(holderLock);
    output.reset();
    Interrupt = true;
    speechLost = false;
    lastWordsSpoken = false;
    outputClosed = false;
}

}  // namespace wembric
