// Speech that a test can read: a back end that records every (text, interrupt) it is given and
// every stop, and a scope that routes Speech::Speak to it for the lifetime of a test.
//
//     RecordingSpeechScope speech;           // before the code under test speaks
//     menu->Update(0);
//     EXPECT_EQ(speech.LastText(), "Start game");
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/speech/IScreenReader.h"

namespace wembric {

struct SpokenText {
    std::string Text;
    bool Interrupt = false;

    bool operator==(const SpokenText&) const = default;
};

// What the recording back ends heard, shared by every back end a scope's factory made.
class SpeechRecording {
public:
    void Add(SpokenText spoken);
    void AddStop();
    std::vector<SpokenText> Spoken() const;
    // The texts alone, in the order they were spoken.
    std::vector<std::string> Texts() const;
    // The last text spoken; "" when nothing was.
    std::string LastText() const;
    int Stops() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<SpokenText> spoken_;
    int stops_ = 0;
};

class RecordingScreenReader final : public orvatel::IScreenReader {
public:
    RecordingScreenReader(orvatel::ScreenReaderType type, std::shared_ptr<SpeechRecording> recording);
    orvatel::ScreenReaderType Type() const override { return type_; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    orvatel::ScreenReaderType type_;
    std::shared_ptr<SpeechRecording> recording_;
};

// Makes recording back ends of one type, available while Available is set.
class RecordingScreenReaderFactory final : public orvatel::IScreenReaderFactory {
public:
    RecordingScreenReaderFactory(orvatel::ScreenReaderType type, std::shared_ptr<SpeechRecording> recording);
    bool IsAvailable(orvatel::ScreenReaderType type) override;
    std::unique_ptr<orvatel::IScreenReader> Create(orvatel::ScreenReaderType type) override;

    bool Available = true;

private:
    orvatel::ScreenReaderType type_;
    std::shared_ptr<SpeechRecording> recording_;
};

// While it lives, Speech::Speak speaks into a recording back end of the given type (the only
// type the output knows); on destruction Speech returns to the real back ends.
class RecordingSpeechScope {
public:
    explicit RecordingSpeechScope(
        orvatel::ScreenReaderType type = orvatel::ScreenReaderType::SpeechDispatcher);
    ~RecordingSpeechScope();
    RecordingSpeechScope(const RecordingSpeechScope&) = delete;
    RecordingSpeechScope& operator=(const RecordingSpeechScope&) = delete;

    SpeechRecording& Recording() { return *recording_; }
    std::vector<SpokenText> Spoken() const { return recording_->Spoken(); }
    std::vector<std::string> Texts() const { return recording_->Texts(); }
    std::string LastText() const { return recording_->LastText(); }
    void Clear() { recording_->Clear(); }

private:
    std::shared_ptr<SpeechRecording> recording_;
};

}  // namespace wembric
