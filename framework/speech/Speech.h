// Speech: every text the player hears goes through Speech::Speak, which first lets the output
// choose the back end available now and then speaks through it. Safe to call from any thread:
// one lock covers the choice and the utterance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Event.h"
#include "framework/speech/AdaptiveSpeechOutput.h"

namespace wembric {

class Speech {
public:
    // The interrupt flag of the one-argument Speak; nothing changes it.
    static bool Interrupt;
    // Raised (no sender) with the output's (old type, new type) whenever the output switches.
    static Event<orvatel::ScreenReaderSwitchedEventArgs> ScreenReaderSwitched;

    // The one output, made on first use.
    static orvatel::AdaptiveSpeechOutput& Output();
    // Speak(text, Interrupt).
    static void Speak(const std::string& text);
    // Runs the output's Checkup, then speaks through the current back end, if any. With
    // interrupt, what is being said is cut off; without, the text waits for it.
    static void Speak(const std::string& text, bool interrupt);

    // Tests: a new output whose back ends come from the factory, with the given priorities.
    static void SetScreenReaderFactoryForTests(
        std::shared_ptr<orvatel::IScreenReaderFactory> factory,
        std::vector<orvatel::AdaptiveSpeechOutput::Priority> priorities =
            orvatel::AdaptiveSpeechOutput::PlatformPriorities());
    // Tests: back to a fresh output over the real back ends, made on next use. Subscribers of
    // ScreenReaderSwitched stay: whoever subscribed unsubscribes.
    static void ResetForTests();
};

}  // namespace wembric
