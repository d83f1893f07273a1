#include "framework/speech/SpeechDispatcherThread.h"

#include <algorithm>

#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {

namespace {

class SteadyClock final : public SpeechClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint until,
                   const std::function<bool()>& done) const override {
        condition.wait_until(lock, until, done);
    }
};

// The connection ended under the request (the daemon went away), as opposed to a daemon that
// answered late or wrongly.
bool ConnectionEnded(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException&) {
        return false;
    } catch (const IOException&) {
        return true;
    } catch (const SocketException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::shared_ptr<SpeechClock> SpeechClock::Steady() { return std::make_shared<SteadyClock>(); }

SpeechDispatcherThread::SpeechDispatcherThread(SpeechDispatcherClient::Settings settings, std::string clientName,
                                               Reporter reporter, std::shared_ptr<SpeechClock> clock)
    : settings_(std::move(settings)),
      clientName_(std::move(clientName)),
      reporter_(std::move(reporter)),
      clock_(std::move(clock)),
      thread_([this] { Run(); }) {}

SpeechDispatcherThread::~SpeechDispatcherThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cancel_.Raise();
    changed_.notify_all();
    thread_.join();
}

void SpeechDispatcherThread::Speak(const std::string& text, bool interrupt) {
    if (text.empty() && !interrupt) return;
    Queue({false, text, interrupt}, interrupt);
}

void SpeechDispatcherThread::Stop() { Queue({true, {}, false}, true); }

void SpeechDispatcherThread::Queue(Request request, bool dropQueued) {
    {
        std::lock_guard lock(mutex_);
        request.Number = ++given_;
        // While the daemon cannot be reached only the newest request waits for it. Any other
        // request that drops nothing is a text without interrupt: once enough of those wait, it
        // takes the place of the oldest.
        if (dropQueued || outage_) {
            queue_.clear();
        } else {
            MakeRoomForAText();
        }
        queue_.push_back(std::move(request));
    }
    changed_.notify_all();
}

void SpeechDispatcherThread::MakeRoomForAText() {
    // Only texts without interrupt are dropped: an interrupting one or a stop waits at most once,
    // at the head, as each drops what came before it.
    auto isText = [](const Request& queued) { return !queued.Stop && !queued.Interrupt; };
    while (static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), isText)) >= MostWaitingTexts) {
        queue_.erase(std::find_if(queue_.begin(), queue_.end(), isText));
    }
}

bool SpeechDispatcherThread::WaitUntilSent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    Waiter waiter{given_, given_ != 0 && lastLost_ == given_};
    waiters_.push_back(&waiter);
    changed_.wait_for(lock, timeout, [&] { return stopping_ || (!sending_ && (queue_.empty() || outage_)); });
    std::erase(waiters_, &waiter);
    return queue_.empty() && !sending_ && !waiter.Lost;
}

void SpeechDispatcherThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        if (clock_->Now() < retryAt_) {
            clock_->WaitUntil(changed_, lock, retryAt_, [&] { return stopping_; });
            continue;
        }
        Request request = std::move(queue_.front());
        queue_.pop_front();
        sending_ = true;
        lock.unlock();
        Outcome outcome = Deliver(request);
        lock.lock();
        sending_ = false;
        Settle(std::move(request), outcome);
        changed_.notify_all();
    }
}

SpeechDispatcherThread::Outcome SpeechDispatcherThread::Deliver(const Request& request) {
    Outcome outcome = Attempt(request);
    // A connection that served earlier requests may have ended while nothing was said (the
    // daemon restarted, or ended idle): a fresh one gets the request at once.
    if (outcome == Outcome::Ended) outcome = Attempt(request);
    return outcome;
}

SpeechDispatcherThread::Outcome SpeechDispatcherThread::Attempt(const Request& request) {
    const bool reused = client_ != nullptr;
    if (!client_) {
        try {
            client_ = SpeechDispatcherClient::Connect(settings_, &cancel_);
            client_->SetClientName(clientName_);
        } catch (...) {
            client_.reset();
            Report(std::current_exception());
            return Outcome::Unreachable;
        }
    }
    const std::uint64_t sentBefore = client_->BytesSent();
    try {
        Send(request);
        return Outcome::Sent;
    } catch (...) {
        const bool nothingWentOut = client_->BytesSent() == sentBefore;
        client_.reset();
        auto failure = std::current_exception();
        // A reused connection that had ended before any of the request went out is tried again
        // before anything is reported. Once a byte is out the daemon may have taken the whole
        // request and may say it, so it is never sent twice.
        if (reused && nothingWentOut && ConnectionEnded(failure) && !cancel_.Raised()) return Outcome::Ended;
        Report(failure);
        return Outcome::Lost;
    }
}

void SpeechDispatcherThread::Send(const Request& request) {
    if (request.Stop) {
        client_->Send("CANCEL SELF\r\n", true);
    } else {
        client_->Speak(request.Text, request.Interrupt);
    }
}

void SpeechDispatcherThread::Settle(Request request, Outcome outcome) {
    if (outcome == Outcome::Sent) {
        outage_ = false;
        backOff_ = std::chrono::milliseconds(0);
        retryAt_ = {};
        if (reporter_.Working) reporter_.Working();
        return;
    }
    if (outcome == Outcome::Lost) NoteLost(request.Number);
    outage_ = true;
    backOff_ = std::clamp(backOff_ * 2, FirstBackOff, LongestBackOff);
    retryAt_ = clock_->Now() + backOff_;
    // Only the newest request waits out the back-off; the one that found no daemon is it when
    // nothing came meanwhile.
    if (outcome == Outcome::Unreachable && queue_.empty()) queue_.push_back(std::move(request));
    while (queue_.size() > 1) queue_.pop_front();
}

void SpeechDispatcherThread::NoteLost(std::uint64_t number) {
    lastLost_ = number;
    for (Waiter* waiter : waiters_) {
        if (number <= waiter->Newest) waiter->Lost = true;
    }
}

void SpeechDispatcherThread::Report(std::exception_ptr failure) {
    // A wait ended because the output closes is no failure of the daemon.
    if (cancel_.Raised() || !reporter_.Lost) return;
    reporter_.Lost(failure);
}

}  // namespace wembric::orvatel
