#include "framework/speech/Speech.h"

#include <mutex>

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

std::shared_ptr<orvatel::AdaptiveSpeechOutput> CurrentOutput() {
    std::lock_guard lock(holderLock);
    if (!output) Install(std::make_shared<orvatel::AdaptiveSpeechOutput>());
    return output;
}

}  // namespace

bool Speech::Interrupt = true;
Event<orvatel::ScreenReaderSwitchedEventArgs> Speech::ScreenReaderSwitched;

orvatel::AdaptiveSpeechOutput& Speech::Output() { return *CurrentOutput(); }

void Speech::Speak(const std::string& text) { Speak(text, Interrupt); }

void Speech::Speak(const std::string& text, bool interrupt) {
    auto speech = CurrentOutput();
    std::lock_guard lock(speech->Mutex());
    speech->Checkup();
    if (auto* reader = speech->CurrentScreenReader()) reader->Speak(text, interrupt);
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
}

}  // namespace wembric
