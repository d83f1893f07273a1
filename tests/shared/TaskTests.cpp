// Tasks: a value or a failure from the worker thread, polling before and after the end, and a
// task that was never started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "shared/updater/Task.h"

namespace tarnovia {
namespace {

TEST(Task, GivesTheWorkersValueOnceItEnds) {
    std::atomic<bool> release{false};
    // The worker spins until released, so the checks below run while the task is surely still
    // going.
    auto task = Task<int>::Run([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 42;
    });
    EXPECT_TRUE(task.IsValid());
    EXPECT_FALSE(task.IsCompleted());
    // WaitFor returns false when the time runs out before the worker has ended.
    EXPECT_FALSE(task.WaitFor(std::chrono::milliseconds(10)));
    release = true;
    // Result blocks until the worker returns, and only then do the completion checks below hold.
    EXPECT_EQ(task.Result(), 42);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_FALSE(task.Failure());
}

TEST(Task, RethrowsTheWorkersFailure) {
    auto task = Task<void>::Run([] { throw std::runtime_error("broken"); });
    // The exception thrown on the worker thread is rethrown by Result on the calling thread.
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(task.IsCompletedSuccessfully());
    // A faulted task keeps its failure, so Failure is non-empty here and empty after a success.
    EXPECT_TRUE(task.Failure());
}

TEST(Task, ATaskNeverStartedIsNeitherRunningNorDone) {
    // A default-constructed task has no worker, so every state query is false.
    Task<int> none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.IsCompleted());
    EXPECT_FALSE(none.IsFaulted());
    EXPECT_FALSE(none.Failure());
    // Waiting on a task with no worker throws std::logic_error instead of blocking.
    EXPECT_THROW(none.Wait(), std::logic_error);
}

}  // namespace
}  // namespace tarnovia
