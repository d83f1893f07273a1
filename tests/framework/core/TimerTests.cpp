/*
 * Tests DeltaBasedTimer and DateBasedTimer. Each DeltaBasedTimerContract object, copies and moves
 * included, joins a static registry when made. UpdateAll passes one frame's delta to each live
 * entry in registration order and drops destroyed ones, even one destroyed by an earlier entry's
 * update. The registry is shared by all tests, so each test keeps its timers local and lets them
 * unregister when they go out of scope. DateBasedTimer works its reading out from the clock,
 * Start, Offset and PausedAt, and saturates at the int32 limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Timers.h"

namespace wembric {
namespace {

// A timer that logs its updates into a shared list, to see the order of the registry.
class LoggingTimer : public DeltaBasedTimerContract {
public:
    // Each update appends this timer's id, so the log shows the order in which the registry visits
    // timers.
    LoggingTimer(std::vector<int>& log, int id) : log_(&log), id_(id) {}
    void Update(float) override { log_->push_back(id_); }
private:
    std::vector<int>* log_;
    int id_;
};

TEST(DeltaBasedTimer, AccumulatesUnlessPausedAndRestartClearsBoth) {
    DeltaBasedTimer timer;
    DeltaBasedTimerContract::UpdateAll(10.5f);
    DeltaBasedTimerContract::UpdateAll(4.5f);
    // 10.5 + 4.5 accumulate to 15.
    EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 15.0f);
    timer.Paused = true;
    // A paused timer ignores the whole 100 ms delta.
    DeltaBasedTimerContract::UpdateAll(100.0f);
    EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 15.0f);
    timer.Restart();
    EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 0.0f);
    EXPECT_FALSE(timer.Paused);
    DeltaBasedTimerContract::UpdateAll(2.0f);
    EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 2.0f);
}

TEST(DeltaBasedTimer, WholeMillisecondsTruncateTheElapsedTime) {
    DeltaBasedTimer timer;
    // WholeMilliseconds truncates, so 99.99 reads 99 and 1000.5 reads 1000.
    for (auto [elapsed, whole] : {std::pair{0.0f, 0}, {99.99f, 99}, {100.0f, 100}, {1000.5f, 1000}}) {
        timer.ElapsedMilliseconds = elapsed;
        EXPECT_EQ(timer.WholeMilliseconds(), whole) << elapsed;
    }
}

TEST(DeltaBasedTimer, UpdatesInRegistrationOrderAndDropsDestroyedTimers) {
    std::vector<int> log;
    auto first = std::make_unique<LoggingTimer>(log, 1);
    auto second = std::make_unique<LoggingTimer>(log, 2);
    auto third = std::make_unique<LoggingTimer>(log, 3);
    DeltaBasedTimerContract::UpdateAll(1.0f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));

    // Counted relative to `before`, because the registry is static and other live timers are
    // counted too.
    std::size_t before = DeltaBasedTimerContract::RegisteredCount();
    // Destroying two neighbouring entries checks that removing one does not skip the entry after
    // it.
    first.reset();
    second.reset();
    log.clear();
    DeltaBasedTimerContract::UpdateAll(1.0f);
    EXPECT_EQ(log, std::vector<int>{3}) << "two adjacent dead entries are both removed, none skipped";
    EXPECT_EQ(DeltaBasedTimerContract::RegisteredCount(), before - 2);
}

TEST(DeltaBasedTimer, CopiesAndMovesAreRegisteredTimersOfTheirOwn) {
    DeltaBasedTimer original;
    original.ElapsedMilliseconds = 5;
    // The copy starts at 5 like the original but is a separate registry entry.
    DeltaBasedTimer copy = original;
    std::vector<DeltaBasedTimer> moved;
    moved.push_back(std::move(copy));
    moved.reserve(16);  // reallocation moves the timer again; the old storage must be forgotten
    DeltaBasedTimerContract::UpdateAll(1.0f);
    // Both timers go from 5 to 6 in one UpdateAll; the moved copy is still reached after two
    // moves.
    EXPECT_FLOAT_EQ(original.ElapsedMilliseconds, 6.0f);
    EXPECT_FLOAT_EQ(moved[0].ElapsedMilliseconds, 6.0f);
    // Clearing destroys the moved timer, so its registry entry must go with it.
    moved.clear();
    DeltaBasedTimerContract::UpdateAll(1.0f);  // must not touch freed timers (ASan watches)
    // Only the original remains, so it goes from 6 to 7.
    EXPECT_FLOAT_EQ(original.ElapsedMilliseconds, 7.0f);
}

TEST(DeltaBasedTimer, TimerCreatedDuringAnUpdateRunsFromTheNextFrame) {
    DeltaBasedTimer existing;
    std::unique_ptr<DeltaBasedTimer> created;
    // The game's update runs after UpdateAll, so a timer made there first ticks a frame later.
    DeltaBasedTimerContract::UpdateAll(1.0f);
    created = std::make_unique<DeltaBasedTimer>();
    EXPECT_FLOAT_EQ(created->ElapsedMilliseconds, 0.0f);
    // The existing timer has 1 + 3 = 4, while the one made between the frames has only 3.
    DeltaBasedTimerContract::UpdateAll(3.0f);
    EXPECT_FLOAT_EQ(created->ElapsedMilliseconds, 3.0f);
    EXPECT_FLOAT_EQ(existing.ElapsedMilliseconds, 4.0f);
}

// Destroys another timer from inside its own update.
class KillingTimer : public DeltaBasedTimerContract {
public:
    // Holds a pointer to the unique_ptr itself, so its Update can reset whatever that pointer owns
    // at the time.
    explicit KillingTimer(std::unique_ptr<LoggingTimer>& target) : target_(&target) {}
    void Update(float) override { target_->reset(); }

private:
    std::unique_ptr<LoggingTimer>* target_;
};

TEST(DeltaBasedTimer, TimerDestroyedByAnEarlierTimersUpdateIsNotUpdated) {
    std::vector<int> log;
    std::unique_ptr<LoggingTimer> victim;
    // The killer is made before the victim, so it registers first and runs first; the victim is
    // destroyed before its turn and never logs.
    KillingTimer killer(victim);
    victim = std::make_unique<LoggingTimer>(log, 2);
    DeltaBasedTimerContract::UpdateAll(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(victim, nullptr);
}

TEST(DateBasedTimer, OffsetPauseAndRestart) {
    DateBasedTimer timer;
    // Start is 2000 ms back and Offset subtracts 500, giving 1500 plus the time the test takes,
    // hence the bound of 1700.
    timer.Start = DateBasedTimer::Clock::now() - std::chrono::milliseconds(2000);
    timer.Offset = 500;
    int32_t read = timer.ElapsedMilliseconds();
    EXPECT_GE(read, 1500);
    EXPECT_LT(read, 1700);

    // A paused timer reads PausedAt − Start − Offset, so 1234 − 500 = 734 whatever the clock says.
    timer.PausedAt = timer.Start + std::chrono::milliseconds(1234);
    timer.Paused = true;
    EXPECT_EQ(timer.ElapsedMilliseconds(), 734);
    EXPECT_EQ(timer.ElapsedMilliseconds(), 734) << "a paused timer reads the same every time";

    timer.Restart();
    EXPECT_EQ(timer.Offset, 0);
    EXPECT_FALSE(timer.Paused);
    // Restart takes Start from the clock again, so the reading is close to zero.
    EXPECT_LT(timer.ElapsedMilliseconds(), 100);
}

TEST(DateBasedTimer, SaturatesInsteadOfOverflowing) {
    DateBasedTimer timer;
    timer.Paused = true;
    // A year is about 3.15e10 ms, beyond the int32 maximum of about 2.15e9, so the reading clamps
    // to the maximum.
    timer.PausedAt = timer.Start + std::chrono::hours(24 * 365);
    EXPECT_EQ(timer.ElapsedMilliseconds(), std::numeric_limits<int32_t>::max());
    timer.PausedAt = timer.Start;
    // 0 − INT32_MIN is 2^31, one past the maximum, which is clamped.
    timer.Offset = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(timer.ElapsedMilliseconds(), std::numeric_limits<int32_t>::max());
    timer.Offset = std::numeric_limits<int32_t>::max();
    // −10 − INT32_MAX is −2147483657, below INT32_MIN, so the reading clamps to the minimum.
    timer.PausedAt = timer.Start - std::chrono::milliseconds(10);
    EXPECT_EQ(timer.ElapsedMilliseconds(), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace wembric
