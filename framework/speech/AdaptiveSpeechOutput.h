// The speech output that follows the player's screen reader: before every utterance it takes the
// available back end of the highest priority (equal priorities in order of insertion) and raises
// ScreenReaderSwitched when that choice changed. While PreferSapi is set it keeps the system voice.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/core/Event.h"
#include "framework/speech/IScreenReader.h"

namespace wembric::orvatel {

class AdaptiveSpeechOutput {
public:
    using Priority = std::pair<ScreenReaderType, uint8_t>;

    // The platform's priorities over the real back ends; no back end is chosen yet.
    AdaptiveSpeechOutput();
    // Priorities and back ends of the caller's choice (tests use fakes here).
    AdaptiveSpeechOutput(std::shared_ptr<IScreenReaderFactory> factory, std::vector<Priority> priorities);
    AdaptiveSpeechOutput(const AdaptiveSpeechOutput&) = delete;
    AdaptiveSpeechOutput& operator=(const AdaptiveSpeechOutput&) = delete;

    // Windows: NVDA 100, Jaws 90, ZDSR 100, SystemAccess 90, SAPI 80, in that order of insertion.
    static std::vector<Priority> WindowsPriorities();
    // Elsewhere: SpeechDispatcher 100.
    static std::vector<Priority> OtherPriorities();
    // The priorities of the platform the program runs on.
    static std::vector<Priority> PlatformPriorities();

    // Raised with this output and (old type, new type) whenever the back end in use changes.
    Event<AdaptiveSpeechOutput*, ScreenReaderSwitchedEventArgs> ScreenReaderSwitched;

    // The back end in use; null before the first choice.
    IScreenReader* CurrentScreenReader() const { return current_.get(); }
    // The back end in use, kept alive for a caller that uses it without the output's lock.
    std::shared_ptr<IScreenReader> SharedScreenReader() const { return current_; }
    // The type of the back end in use; Non when there is none.
    ScreenReaderType CurrentType() const;
    // The priorities in their order of insertion.
    const std::vector<Priority>& Priorities() const { return priorities_; }
    // Sets a type's priority; a new type goes last in the order of insertion.
    void SetPriority(ScreenReaderType type, uint8_t priority);

    bool PreferSapi() const { return preferSapi_; }
    // On: the system voice becomes current at once when it is available; no automatic choice is
    // made while the flag is set. Off: the next Checkup chooses again.
    void SetPreferSapi(bool value);

    // The automatic choice, made before every utterance. NoScreenReadersAvailableException when
    // no back end is available.
    void Checkup();
    // The availability test of the type's back end; false for Non and unknown values.
    bool IsAvailable(ScreenReaderType type) const;
    // A new back end of that type; null for Non and unknown values.
    std::unique_ptr<IScreenReader> CreateScreenReader(ScreenReaderType type) const;

    // Held around every use of the current back end, so threads take turns speaking.
    std::recursive_mutex& Mutex() { return mutex_; }

private:
    void SwitchTo(std::unique_ptr<IScreenReader> reader);

    std::shared_ptr<IScreenReader> current_;
    std::vector<Priority> priorities_;
    bool preferSapi_ = false;
    std::shared_ptr<IScreenReaderFactory> factory_;
    std::recursive_mutex mutex_;
};

}  // namespace wembric::orvatel
