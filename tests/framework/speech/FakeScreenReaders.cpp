/*
 * Fake screen readers that log every creation, utterance, stop and release into the log they share
 * with the factory that made them, and that note when two Speak calls run at once.
 */
#include "FakeScreenReaders.h"

#include <thread>

namespace wembric::testing {

std::unique_ptr<orvatel::IScreenReader> FakeScreenReaderFactory::Create(orvatel::ScreenReaderType type) {
    // Each reader gets the factory's Events log, so lines from every back end land in one list in
    // the order they happened.
    return std::make_unique<FakeScreenReader>(type, Events);
}

FakeScreenReader::FakeScreenReader(orvatel::ScreenReaderType type, std::shared_ptr<FakeScreenReaderFactory::Log> log)
    : type_(type), log_(std::move(log)) {
    log_->Add("create " + Name());
}

FakeScreenReader::~FakeScreenReader() { log_->Add("release " + Name()); }

void FakeScreenReader::Speak(const std::string& text, bool interrupt) {
    // Two threads inside one back end at once would interleave their protocol exchanges.
    if (log_->Inside.fetch_add(1) != 0) log_->Overlapped = true;
    // Gives another thread a chance to enter Speak while the counter is still raised, so an
    // overlap is more likely to be seen.
    std::this_thread::yield();
    log_->Add(Name() + " speak " + text + (interrupt ? " interrupt" : ""));
    log_->Inside.fetch_sub(1);
}

void FakeScreenReader::Stop() { log_->Add(Name() + " stop"); }

std::string FakeScreenReader::Name() const { return std::string(orvatel::ScreenReaderTypeName(type_)); }

}  // namespace wembric::testing
