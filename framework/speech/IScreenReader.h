// A speech back end, and the factory that makes back ends and tells which ones can be used now.
// The output gets every back end from a factory, so tests can put recording back ends in place.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "framework/speech/ScreenReaderType.h"

namespace wembric::orvatel {

class IScreenReader {
public:
    virtual ~IScreenReader() = default;

    virtual ScreenReaderType Type() const = 0;
    // Speaks the text; with interrupt, whatever is being said is cut off first.
    virtual void Speak(const std::string& text, bool interrupt) = 0;
    // Silences what is being said.
    virtual void Stop() = 0;
    // Waits at most the timeout until every text given so far has left the process; true when it
    // has. Back ends that speak within the call have nothing left to wait for.
    virtual bool WaitUntilSent(std::chrono::milliseconds timeout) {
        (void)timeout;
        return true;
    }
};

class IScreenReaderFactory {
public:
    virtual ~IScreenReaderFactory() = default;

    // Whether the type's back end can be used at this moment; false for Non and unknown values.
    virtual bool IsAvailable(ScreenReaderType type) = 0;
    // A new back end of that type; null for Non and unknown values.
    virtual std::unique_ptr<IScreenReader> Create(ScreenReaderType type) = 0;
};

}  // namespace wembric::orvatel
