/*
 * Records speech for tests. Each back end the factory makes shares one SpeechRecording, whose
 * methods all hold its mutex, so back ends on other threads can add while the test reads. The
 * scope installs the factory in Speech, with its one type at priority 100, and resets Speech on
 * destruction.
 */
#include "framework/speech/RecordingScreenReader.h"

#include "framework/speech/Speech.h"

namespace wembric {

void SpeechRecording::Add(SpokenText spoken) {
    std::lock_guard lock(mutex_);
    spoken_.push_back(std::move(spoken));
}

void SpeechRecording::AddStop() {
    std::lock_guard lock(mutex_);
    ++stops_;
}

// Returns a copy, so the caller reads it without holding the lock.
std::vector<SpokenText> SpeechRecording::Spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
}

std::vector<std::string> SpeechRecording::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& spoken : spoken_) texts.push_back(spoken.Text);
    return texts;
}

std::string SpeechRecording::LastText() const {
    std::lock_guard lock(mutex_);
    return spoken_.empty() ? std::string() : spoken_.back().Text;
}

int SpeechRecording::Stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

void SpeechRecording::Clear() {
    std::lock_guard lock(mutex_);
    spoken_.clear();
    stops_ = 0;
}

RecordingScreenReader::RecordingScreenReader(orvatel::ScreenReaderType type, std::shared_ptr<SpeechRecording> recording)
    : type_(type), recording_(std::move(recording)) {}

void RecordingScreenReader::Speak(const std::string& text, bool interrupt) { recording_->Add({text, interrupt}); }

void RecordingScreenReader::Stop() { recording_->AddStop(); }

RecordingScreenReaderFactory::RecordingScreenReaderFactory(orvatel::ScreenReaderType type,
                                                           std::shared_ptr<SpeechRecording> recording)
    : type_(type), recording_(std::move(recording)) {}

// Clearing Available makes every type report unavailable, including the factory's own.
bool RecordingScreenReaderFactory::IsAvailable(orvatel::ScreenReaderType type) { return Available && type == type_; }

std::unique_ptr<orvatel::IScreenReader> RecordingScreenReaderFactory::Create(orvatel::ScreenReaderType type) {
    // Other types get null, as the factory contract asks for types it cannot make.
    if (type != type_) return nullptr;
    return std::make_unique<RecordingScreenReader>(type, recording_);
}

RecordingSpeechScope::RecordingSpeechScope(orvatel::ScreenReaderType type)
    : recording_(std::make_shared<SpeechRecording>()) {
    // The recording type is the only one given a priority.
    Speech::SetScreenReaderFactoryForTests(std::make_shared<RecordingScreenReaderFactory>(type, recording_),
                                           {{type, 100}});
}

RecordingSpeechScope::~RecordingSpeechScope() { Speech::ResetForTests(); }

}  // namespace wembric
