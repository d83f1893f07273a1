/*
 * Keeps a process-wide list of raw pointers to every frame-driven timer. The constructors fill the
 * list and the destructor blanks entries in it. UpdateAll walks the list once a frame, sweeps out
 * blank entries and passes the delta to each live timer. The wall-clock timer stands apart and
 * reads the system clock only when asked.
 */
#include "framework/core/Timers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace wembric {

namespace {

// Registry entries in registration order; a destroyed timer leaves a null entry that the next
// UpdateAll removes.
struct Registry {
    std::vector<DeltaBasedTimerContract*> Timers;
};

// The registry is allocated on the first registration and never deleted, so timer destructors that
// run at process exit can still reach it.
Registry*& TheRegistry() {
    static Registry* registry = nullptr;
    return registry;
}

void Register(DeltaBasedTimerContract* timer) {
    auto& registry = TheRegistry();
    if (!registry) registry = new Registry();
    registry->Timers.push_back(timer);
}

}  // namespace

DeltaBasedTimerContract::DeltaBasedTimerContract() { Register(this); }

// A copy registers itself as a new entry and copies no registry state. With no move constructor
// declared, moves come here too.
DeltaBasedTimerContract::DeltaBasedTimerContract(const DeltaBasedTimerContract&) { Register(this); }

// Blanks its entry instead of erasing it, so a timer destroyed during UpdateAll does not shift the
// indices that UpdateAll is walking.
DeltaBasedTimerContract::~DeltaBasedTimerContract() {
    auto* registry = TheRegistry();
    if (!registry) return;
    auto& timers = registry->Timers;
    // Short-lived timers are the common case, so the search runs from the newest entry.
    for (auto entry = timers.rbegin(); entry != timers.rend(); ++entry) {
        if (*entry == this) {
            *entry = nullptr;
            return;
        }
    }
}

void DeltaBasedTimerContract::UpdateAll(float ms) {
    auto* registry = TheRegistry();
    if (!registry) return;
    auto& timers = registry->Timers;
    // The index advances only past live entries; after an erase, the same index holds the next
    // entry. The size is read again on each pass, so a timer created inside an Update is appended
    // and updated in the same call.
    for (std::size_t index = 0; index < timers.size();) {
        if (timers[index] == nullptr) {
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        timers[index]->Update(ms);
        ++index;
    }
}

std::size_t DeltaBasedTimerContract::RegisteredCount() {
    auto* registry = TheRegistry();
    return registry ? registry->Timers.size() : 0;
}

void DeltaBasedTimer::Update(float ms) {
    if (!Paused) ElapsedMilliseconds += ms;
}

void DeltaBasedTimer::Restart() {
    ElapsedMilliseconds = 0;
    Paused = false;
}

DateBasedTimer::DateBasedTimer() : Start(Clock::now()) {}

int32_t DateBasedTimer::ElapsedMilliseconds() const {
    // While paused, the span ends at PausedAt, so the value stays still until Restart.
    auto end = Paused ? PausedAt : Clock::now();
    double span = std::chrono::duration<double, std::milli>(end - Start).count();
    // Example: 1234.7 ms since Start with Offset 200 gives trunc 1234 minus 200, which is 1034.
    double result = std::trunc(span) - static_cast<double>(Offset);
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // The comparison is done in double before the cast, because converting a value outside the
    // int32_t range would be undefined.
    if (result <= low) return std::numeric_limits<int32_t>::min();
    if (result >= high) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(result);
}

void DateBasedTimer::Restart() {
    Start = Clock::now();
    Offset = 0;
    Paused = false;
}

}  // namespace wembric
