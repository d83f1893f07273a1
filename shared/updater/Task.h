// Task<T>: work started on a worker thread whose outcome (a value or a failure) the caller either
// waits for or polls once a frame. The worker shares the outcome with every copy of the task, so a
// task may be dropped while it still runs: the worker finishes on its own and nobody blocks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "framework/core/Utils.h"
#include "shared/updater/HttpTransfer.h"

namespace tarnovia {

template <typename T>
class Task {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Outcome {
        std::mutex Lock;
        std::condition_variable Finished;
        bool Done = false;
        std::optional<Stored> Value;
        std::exception_ptr Failure;
    };

public:
    // No task: not valid until one is started.
    Task() = default;

    // Starts `work` (a callable returning T) on a new worker thread.
    template <typename Work>
    static Task Run(Work work) {
        Task task;
        task.outcome_ = std::make_shared<Outcome>();
        wembric::Utils::StartThread([outcome = task.outcome_, work = std::move(work)]() mutable {
            std::optional<Stored> value;
            std::exception_ptr failure;
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    value.emplace();
                } else {
                    value.emplace(work());
                }
            } catch (...) {
                failure = std::current_exception();
            }
            // Once the outcome is known the program may end before this thread has.
            HttpTransfer::ReleaseThreadState();
            std::lock_guard lock(outcome->Lock);
            outcome->Value = std::move(value);
            outcome->Failure = failure;
            outcome->Done = true;
            outcome->Finished.notify_all();
        }).detach();
        return task;
    }

    // Whether a task was started.
    bool IsValid() const { return outcome_ != nullptr; }

    // Whether the work has ended, with a value or a failure; false for no task.
    bool IsCompleted() const {
        if (!outcome_) return false;
        std::lock_guard lock(outcome_->Lock);
        return outcome_->Done;
    }

    // Whether the work has ended with a failure; false for no task.
    bool IsFaulted() const {
        if (!outcome_) return false;
        std::lock_guard lock(outcome_->Lock);
        return outcome_->Done && outcome_->Failure;
    }

    // Whether the work has ended with a value; false for no task.
    bool IsCompletedSuccessfully() const {
        if (!outcome_) return false;
        std::lock_guard lock(outcome_->Lock);
        return outcome_->Done && !outcome_->Failure;
    }

    // Blocks until the work has ended; fails for no task.
    void Wait() const {
        RequireStarted();
        std::unique_lock lock(outcome_->Lock);
        outcome_->Finished.wait(lock, [this] { return outcome_->Done; });
    }

    // Blocks until the work has ended or the time has passed; whether it ended.
    bool WaitFor(std::chrono::milliseconds timeout) const {
        RequireStarted();
        std::unique_lock lock(outcome_->Lock);
        return outcome_->Finished.wait_for(lock, timeout, [this] { return outcome_->Done; });
    }

    // The failure the work ended with; null while it runs, when it succeeded, or for no task.
    std::exception_ptr Failure() const {
        if (!outcome_) return nullptr;
        std::lock_guard lock(outcome_->Lock);
        return outcome_->Failure;
    }

    // Waits for the work, then gives its value or rethrows its failure.
    decltype(auto) Result() const {
        Wait();
        if (outcome_->Failure) std::rethrow_exception(outcome_->Failure);
        if constexpr (std::is_void_v<T>) {
            return;
        } else {
            return static_cast<const T&>(*outcome_->Value);
        }
    }

private:
    void RequireStarted() const {
        if (!outcome_) throw std::logic_error("No task was started.");
    }

    std::shared_ptr<Outcome> outcome_;
};

}  // namespace tarnovia
