#include "framework/speech/Speech.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "framework/speech/SpeechExceptions.h"

namespace wembric {

namespace {

std::mutex holderLock;
// Shared, so a speaking thread keeps its output alive even while a test replaces it.
std::shared_ptr<orvatel::AdaptiveSpeechOutput> output;

// Makes the output the one in use and forwards its switches to Speech::ScreenReaderSwitched.
void Install(std::shared_ptr<orvatel::AdaptiveSpeechOutput> made) {
    made->ScreenReaderSwitched.Subscribe(
        [](orvatel::AdaptiveSpeechOutput*, orvatel::ScreenReaderSwitchedEventArgs args) {
            Speech::ScreenReaderSwitched.Invoke(args);
        });
    output = std::move(made);
}

// Set while speech is lost, so that one outage is reported once.
std::atomic<bool> speechLost{false};

void ReportLostSpeech(std::exception_ptr failure) {
    if (speechLost.exchange(true)) return;
    if (Speech::FailureCallback) {
        try {
            Speech::FailureCallback(failure);
            return;
        } catch (...) {
        }
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Speech was lost: %s\n", error.what());
    }
}

std::shared_ptr<orvatel::AdaptiveSpeechOutput> CurrentOutput() {
    std::lock_guard lock(holderLock);
    if (!output) Install(std::make_shared<orvatel::AdaptiveSpeechOutput>());
    return output;
}

}  // namespace

bool Speech::Interrupt = true;
Event<orvatel::ScreenReaderSwitchedEventArgs> Speech::ScreenReaderSwitched;
std::function<void(std::exception_ptr)> Speech::FailureCallback;

orvatel::AdaptiveSpeechOutput& Speech::Output() { return *CurrentOutput(); }

void Speech::Speak(const std::string& text) { Speak(text, Interrupt); }

void Speech::Speak(const std::string& text, bool interrupt) {
    UseOutput([&](orvatel::AdaptiveSpeechOutput& output) {
        output.Checkup();
        if (auto* reader = output.CurrentScreenReader()) reader->Speak(text, interrupt);
    });
}

bool Speech::WaitUntilSent(std::chrono::milliseconds timeout) {
    auto speech = CurrentOutput();
    std::lock_guard lock(speech->Mutex());
    auto* reader = speech->CurrentScreenReader();
    return reader == nullptr || reader->WaitUntilSent(timeout);
}

void Speech::UseOutput(const std::function<void(orvatel::AdaptiveSpeechOutput&)>& use) {
    auto speech = CurrentOutput();
    std::lock_guard lock(speech->Mutex());
    try {
        use(*speech);
        speechLost = false;
    } catch (const orvatel::SocketException&) {
        ReportLostSpeech(std::current_exception());
    } catch (const orvatel::IOException&) {
        ReportLostSpeech(std::current_exception());
    }
}

void Speech::SetScreenReaderFactoryForTests(std::shared_ptr<orvatel::IScreenReaderFactory> factory,
                                            std::vector<orvatel::AdaptiveSpeechOutput::Priority> priorities) {
    std::lock_guard lock(holderLock);
    Install(std::make_shared<orvatel::AdaptiveSpeechOutput>(std::move(factory), std::move(priorities)));
}

void Speech::ResetForTests() {
    std::lock_guard lock(holderLock);
    output.reset();
    Interrupt = true;
    speechLost = false;
}

}  // namespace wembric
