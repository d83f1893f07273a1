/*
 * Chooses the speech back end. Priorities are kept in insertion order, and Checkup sorts a copy
 * and switches to the first type the factory reports available. SwitchTo replaces the current back
 * end and raises ScreenReaderSwitched. Each public change holds the recursive mutex, so a thread
 * already holding Mutex() can call in.
 */
#include "framework/speech/AdaptiveSpeechOutput.h"

#include <algorithm>

#include "framework/speech/ScreenReaderFactory.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {

namespace {

// A type that names a back end: not Non, not a value without a member.
bool IsBackEndType(ScreenReaderType type) {
    return type != ScreenReaderType::Non && !ScreenReaderTypeName(type).empty();
}

}  // namespace

AdaptiveSpeechOutput::AdaptiveSpeechOutput()
    : AdaptiveSpeechOutput(std::make_shared<SystemScreenReaderFactory>(), PlatformPriorities()) {}

AdaptiveSpeechOutput::AdaptiveSpeechOutput(std::shared_ptr<IScreenReaderFactory> factory,
                                           std::vector<Priority> priorities)
    : factory_(std::move(factory)) {
    // Going through SetPriority means a type listed twice keeps its first place and takes its
    // later priority.
    for (auto [type, priority] : priorities) SetPriority(type, priority);
}

std::vector<AdaptiveSpeechOutput::Priority> AdaptiveSpeechOutput::WindowsPriorities() {
    return {{ScreenReaderType::NVDA, 100},
            {ScreenReaderType::Jaws, 90},
            {ScreenReaderType::ZDSR, 100},
            {ScreenReaderType::SystemAccess, 90},
            {ScreenReaderType::SAPI, 80}};
}

std::vector<AdaptiveSpeechOutput::Priority> AdaptiveSpeechOutput::OtherPriorities() {
    return {{ScreenReaderType::SpeechDispatcher, 100}};
}

std::vector<AdaptiveSpeechOutput::Priority> AdaptiveSpeechOutput::PlatformPriorities() {
#ifdef _WIN32
    return WindowsPriorities();
#else
    return OtherPriorities();
#endif
}

ScreenReaderType AdaptiveSpeechOutput::CurrentType() const {
    return current_ ? current_->Type() : ScreenReaderType::Non;
}

void AdaptiveSpeechOutput::SetPriority(ScreenReaderType type, uint8_t priority) {
    std::lock_guard lock(mutex_);
    auto existing = std::find_if(priorities_.begin(), priorities_.end(),
                                 [type](const Priority& entry) { return entry.first == type; });
    if (existing != priorities_.end()) {
        existing->second = priority;
    } else {
        priorities_.emplace_back(type, priority);
    }
}

void AdaptiveSpeechOutput::SetPreferSapi(bool value) {
    std::lock_guard lock(mutex_);
    // If SAPI is unavailable the flag is still set and the current back end stays, and Checkup
    // then makes no choice at all.
    if (value && CurrentType() != ScreenReaderType::SAPI && IsAvailable(ScreenReaderType::SAPI)) {
        SwitchTo(CreateScreenReader(ScreenReaderType::SAPI));
    }
    preferSapi_ = value;
}

void AdaptiveSpeechOutput::Checkup() {
    std::lock_guard lock(mutex_);
    if (preferSapi_) return;
    auto order = priorities_;
    // stable_sort keeps insertion order among equal priorities. On Windows, NVDA (100) is tried
    // before ZDSR (100), and Jaws (90) before SystemAccess (90).
    std::stable_sort(order.begin(), order.end(),
                     [](const Priority& a, const Priority& b) { return a.second > b.second; });
    for (auto [type, priority] : order) {
        if (!IsAvailable(type)) continue;
        // A back end already of the chosen type is kept rather than recreated.
        if (type != CurrentType()) SwitchTo(CreateScreenReader(type));
        return;
    }
    throw NoScreenReadersAvailableException();
}

bool AdaptiveSpeechOutput::IsAvailable(ScreenReaderType type) const {
    return IsBackEndType(type) && factory_->IsAvailable(type);
}

std::unique_ptr<IScreenReader> AdaptiveSpeechOutput::CreateScreenReader(ScreenReaderType type) const {
    if (!IsBackEndType(type)) return nullptr;
    return factory_->Create(type);
}

void AdaptiveSpeechOutput::SwitchTo(std::unique_ptr<IScreenReader> reader) {
    if (!reader) return;
    // The old type must be read before current_ is replaced.
    ScreenReaderSwitchedEventArgs args{CurrentType(), reader->Type()};
    // The replaced back end is released without being stopped: what it says is not cut off.
    current_ = std::move(reader);
    ScreenReaderSwitched.Invoke(this, args);
}

}  // namespace wembric::orvatel
