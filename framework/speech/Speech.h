// Speech: every text the player hears goes through Speech::Speak, which first lets the output
// choose the back end available now and then speaks through it. Safe to call from any thread:
// one lock covers the choice and the hand-over of the utterance. The Speech Dispatcher back end
// speaks from a thread of its own, so a daemon that is down, slow or silent costs utterances,
// never the game's time.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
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
    // Told why speech was lost when the daemon cannot be reached or does not answer (the game
    // passes its error-log writer); unset, one line goes to standard error.
    static std::function<void(std::exception_ptr)> FailureCallback;

    // The one output, made on first use.
    static orvatel::AdaptiveSpeechOutput& Output();
    // Speak(text, Interrupt).
    static void Speak(const std::string& text);
    // Runs the output's Checkup, then speaks through the current back end, if any. With
    // interrupt, what is being said is cut off; without, the text waits for it.
    static void Speak(const std::string& text, bool interrupt);
    // Speaks the text, cutting off what is being said, as the last words of a process about to end
    // (its fatal error, why it cannot start): whatever is spoken after them, from any thread, is
    // dropped, so nothing cuts them off.
    static void SpeakLastWords(const std::string& text);
    // Waits at most the timeout until every text spoken so far has left the process (the fatal
    // path speaks its message and must not end the process before it is out); true when it has.
    // The output's lock is not held while it waits, so other threads go on speaking.
    static bool WaitUntilSent(std::chrono::milliseconds timeout);
    // Runs a use of the output under its lock; once the process's exit has closed the output,
    // nothing (no text is spoken then, nor is WaitUntilSent kept waiting). A socket or input-output failure leaving it is
    // reported with ReportLost and the caller goes on.
    static void UseOutput(const std::function<void(orvatel::AdaptiveSpeechOutput&)>& use);
    // Speech was lost (the daemon cannot be reached or failed): the failure goes to
    // FailureCallback, once until ReportWorking, so an outage is reported once. Any thread.
    static void ReportLost(std::exception_ptr failure);
    // Speech works again: the next failure is a new outage. Any thread.
    static void ReportWorking();

    // Tests: a new output whose back ends come from the factory, with the given priorities, that
    // speaks whatever was spoken before.
    static void SetScreenReaderFactoryForTests(
        std::shared_ptr<orvatel::IScreenReaderFactory> factory,
        std::vector<orvatel::AdaptiveSpeechOutput::Priority> priorities =
            orvatel::AdaptiveSpeechOutput::PlatformPriorities());
    // Tests: back to a fresh output over the real back ends, made on next use. Subscribers of
    // ScreenReaderSwitched stay: whoever subscribed unsubscribes.
    static void ResetForTests();
};

}  // namespace wembric
