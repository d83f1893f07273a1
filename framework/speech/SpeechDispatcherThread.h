// The speech thread of the Speech Dispatcher back end: the only thread that waits on the daemon.
// Speak and Stop hand their request to it and return at once; it connects (starting the daemon
// when none runs), names the connection and sends the requests in the order given.
//
// Queue rules: an interrupting utterance drops the queued ones not yet sent (they would be
// cancelled anyway), and Stop drops the whole queue. Behind a daemon that is slow but answers,
// only the newest MostWaitingTexts texts without interrupt wait, in their order; older ones are
// dropped, so the player hears the current state, not a backlog (an interrupting utterance or a
// stop at the head of the queue stays, so what it cuts off is still cut off). Any failure of the
// client ends the connection and is reported (the reporter reports once per outage); after a
// failure the next attempt waits a back-off that grows from FirstBackOff to LongestBackOff and is
// reset by a success, and while it waits only the newest request is kept, so the player hears the
// current state when speech returns, not a backlog. A request whose connection could not be made
// stays queued; one that failed on a working connection is not repeated, as the daemon may have
// taken it, except once at once on a fresh connection when a connection that served earlier
// requests turns out to have ended before any byte of the request went out (the daemon restarted
// meanwhile).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/speech/SpeechDispatcherClient.h"

namespace wembric::orvatel {

// The time the speech thread spaces its attempts by. Tests put a clock moved by hand in place of
// the steady clock, so that back-offs of seconds take no time.
class SpeechClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SpeechClock() = default;
    virtual TimePoint Now() const = 0;
    // Waits on the condition (its lock held) until done() holds or the time has come.
    virtual void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint until,
                           const std::function<bool()>& done) const = 0;

    // The steady clock.
    static std::shared_ptr<SpeechClock> Steady();
};

class SpeechDispatcherThread {
public:
    // Told of a failure (on the speech thread) and of each request the daemon took.
    struct Reporter {
        std::function<void(std::exception_ptr)> Lost;
        std::function<void()> Working;
    };

    // How many texts without interrupt wait at most for the daemon.
    static constexpr std::size_t MostWaitingTexts = 3;
    static constexpr std::chrono::milliseconds FirstBackOff{1000};
    static constexpr std::chrono::milliseconds LongestBackOff{10000};

    // Starts the thread; it connects with the settings, named with the client name, at the first
    // request.
    SpeechDispatcherThread(SpeechDispatcherClient::Settings settings, std::string clientName, Reporter reporter,
                           std::shared_ptr<SpeechClock> clock);
    // Ends every wait on the daemon at once and ends the thread; what was not sent is dropped.
    ~SpeechDispatcherThread();
    SpeechDispatcherThread(const SpeechDispatcherThread&) = delete;
    SpeechDispatcherThread& operator=(const SpeechDispatcherThread&) = delete;

    // Queues the text; with interrupt, the queued requests are dropped and CANCEL goes first.
    void Speak(const std::string& text, bool interrupt);
    // Drops the queued requests and queues "CANCEL SELF".
    void Stop();
    // Waits at most the timeout until every request given so far was sent or dropped by the queue
    // rules, or the daemon could not be reached for them. True when nothing is left and no request
    // given before the call was lost (failed by the daemon, so not known to be taken). A loss before
    // the call counts when the lost request is the newest given; an older one, which later requests
    // have followed, was reported already and is not told again.
    bool WaitUntilSent(std::chrono::milliseconds timeout);

private:
    struct Request {
        bool Stop = false;
        std::string Text;
        bool Interrupt = false;
        std::uint64_t Number = 0;  // counts the requests in the order given, from 1
    };
    // A call of WaitUntilSent: the newest request given before it, and whether a request up to
    // that one was lost.
    struct Waiter {
        std::uint64_t Newest = 0;
        bool Lost = false;
    };
    // How a request went: sent; kept for the next attempt (no connection); lost; or to be tried
    // again at once (a connection kept from earlier requests had ended before any of it went out).
    enum class Outcome { Sent, Unreachable, Lost, Ended };

    void Queue(Request request, bool dropQueued);
    void MakeRoomForAText();
    void Run();
    Outcome Deliver(const Request& request);
    Outcome Attempt(const Request& request);
    void Send(const Request& request);
    void Settle(Request request, Outcome outcome);
    void NoteLost(std::uint64_t number);
    void Report(std::exception_ptr failure);

    const SpeechDispatcherClient::Settings settings_;
    const std::string clientName_;
    const Reporter reporter_;
    const std::shared_ptr<SpeechClock> clock_;
    ClientCancel cancel_;
    std::unique_ptr<SpeechDispatcherClient> client_;  // the speech thread's alone

    std::mutex mutex_;
    std::condition_variable changed_;  // a request came, one was settled, or the thread is ending
    std::deque<Request> queue_;
    bool sending_ = false;
    bool stopping_ = false;
    bool outage_ = false;  // the last attempt failed and no request was sent since
    std::uint64_t given_ = 0;       // the number of the newest request given
    std::uint64_t lastLost_ = 0;    // the number of the newest request lost, 0 while none was
    std::vector<Waiter*> waiters_;  // the calls of WaitUntilSent that wait now
    std::chrono::milliseconds backOff_{0};
    SpeechClock::TimePoint retryAt_{};
    std::thread thread_;
};

}  // namespace wembric::orvatel
