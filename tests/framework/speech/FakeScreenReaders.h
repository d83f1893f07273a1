// Fake back ends for the choice logic: the test says which types are available, and every
// creation, utterance, stop and release is written to one log.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/speech/IScreenReader.h"

namespace wembric::testing {

class FakeScreenReaderFactory : public orvatel::IScreenReaderFactory {
public:
    // Shared by the factory and every reader it creates, so it outlives whichever is destroyed
    // first; Lines is guarded by Mutex, while Speak updates Inside and Overlapped without taking
    // it.
    struct Log {
        std::mutex Mutex;
        std::vector<std::string> Lines;
        // The number of Speak calls in progress across all readers that share this log.
        std::atomic<int> Inside{0};
        // Set once a Speak starts while another is inside; nothing here resets it.
        std::atomic<bool> Overlapped{false};

        void Add(const std::string& line) {
            std::lock_guard lock(Mutex);
            Lines.push_back(line);
        }
    };

    // The types the test declares available; with an empty set no type is available.
    std::set<orvatel::ScreenReaderType> Available;
    std::shared_ptr<Log> Events = std::make_shared<Log>();

    bool IsAvailable(orvatel::ScreenReaderType type) override { return Available.count(type) > 0; }
    std::unique_ptr<orvatel::IScreenReader> Create(orvatel::ScreenReaderType type) override;

    // Returns a copy taken under the lock, so a test can inspect it while other threads keep
    // adding lines.
    std::vector<std::string> Lines() {
        std::lock_guard lock(Events->Mutex);
        return Events->Lines;
    }
    // Lets a test drop the lines of earlier steps, so its checks count only what follows.
    void ClearLines() {
        std::lock_guard lock(Events->Mutex);
        Events->Lines.clear();
    }
};

class FakeScreenReader : public orvatel::IScreenReader {
public:
    FakeScreenReader(orvatel::ScreenReaderType type, std::shared_ptr<FakeScreenReaderFactory::Log> log);
    ~FakeScreenReader() override;
    orvatel::ScreenReaderType Type() const override { return type_; }
    void Speak(const std::string& text, bool interrupt) override;
    void Stop() override;

private:
    std::string Name() const;

    orvatel::ScreenReaderType type_;
    // Shared with the factory's Events, so logging in the destructor stays valid after the factory
    // is gone.
    std::shared_ptr<FakeScreenReaderFactory::Log> log_;
};

}  // namespace wembric::testing
