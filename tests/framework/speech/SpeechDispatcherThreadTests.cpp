// The Speech Dispatcher back end and its speech thread against a fake daemon: what goes out and in
// which order (the queue rules), what an outage keeps, how attempts are spaced (on a clock moved
// by hand, so back-offs of seconds take no time), and what is reported.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "FakeSsipServer.h"
#include "framework/speech/ScreenReaders.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechDispatcherThread.h"

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSsipServer;
using testing::Gate;
using testing::ScopedRuntimeDir;
using testing::ScopedValue;
using testing::SsipAnswer;
using testing::WaitUntil;

std::string CurrentUser() { return ::getpwuid(::geteuid())->pw_name; }

std::string NamingLine() { return "SET self CLIENT_NAME " + CurrentUser() + ":OrvatelApp:default"; }

// A clock that moves only when the test moves it; notes every back-off the thread waits out.
class ManualClock final : public SpeechClock {
public:
    TimePoint Now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint until,
                   const std::function<bool()>& done) const override {
        {
            std::lock_guard own(mutex_);
            waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - now_));
            waiting_ = true;
        }
        while (!done() && Now() < until) condition.wait_for(lock, 2ms);
        std::lock_guard own(mutex_);
        waiting_ = false;
    }

    void Advance(std::chrono::milliseconds time) {
        std::lock_guard lock(mutex_);
        now_ += time;
    }

    // The back-offs waited so far, and whether one is being waited out now.
    std::vector<std::chrono::milliseconds> Waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    bool Waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    // Waits until the thread waits out its count-th back-off; that back-off, or 0 when none came.
    std::chrono::milliseconds AwaitBackOff(std::size_t count) const {
        if (!testing::WaitUntil([&] { return Waiting() && Waits().size() >= count; })) return 0ms;
        return Waits()[count - 1];
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_ = TimePoint{} + 1h;
    mutable std::vector<std::chrono::milliseconds> waits_;
    mutable bool waiting_ = false;
};

// The back end over a private runtime folder (no daemon program: a start fails at once), on a
// clock of the test's, with the failures it reports collected.
struct BackEnd : ::testing::Test {
    BackEnd() { Speech::ReportWorking(); }
    ~BackEnd() override { Speech::ReportWorking(); }

    std::size_t Reports() {
        std::lock_guard lock(reportLock);
        return reports;
    }

    ScopedRuntimeDir runtime;
    std::mutex reportLock;
    std::size_t reports = 0;
    ScopedValue<std::function<void(std::exception_ptr)>> callback{Speech::FailureCallback, [this](std::exception_ptr) {
                                                                      std::lock_guard lock(reportLock);
                                                                      ++reports;
                                                                  }};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(BackEnd, NamesItselfSpeaksAndStops) {
    FakeSsipServer server(runtime.SocketPath());
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("hello", true);
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    reader.Stop();
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    EXPECT_EQ(server.Received(), NamingLine() + "\r\nCANCEL SELF\r\nSPEAK\r\nhello\r\n.\r\nCANCEL SELF\r\n");
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(BackEnd, ReconnectsAtOnceAfterTheDaemonRestarted) {
    auto first = std::make_unique<FakeSsipServer>(runtime.SocketPath());
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("before", false);
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    first.reset();
    FakeSsipServer second(runtime.SocketPath());
    reader.Speak("after", false);
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    EXPECT_EQ(second.Received(), NamingLine() + "\r\nSPEAK\r\nafter\r\n.\r\n");
    reader.Stop();
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    EXPECT_EQ(second.Connections(), 1);
    EXPECT_EQ(Reports(), 0u);
    EXPECT_TRUE(clock->Waits().empty());
}

struct LostCase {
    const char* Name;
    int Served;               // messages the connection took before the one lost
    SsipAnswer EndOfMessage;  // the answer to the lost message's end
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.Name; }

class LostOnAWorkingConnection : public BackEnd, public ::testing::WithParamInterface<LostCase> {};

// The text went out, so the daemon may say it: it is not repeated, not even on a connection that
// served earlier messages. The failure is reported once, and the next utterance, after the
// back-off, goes out on a new connection.
TEST_P(LostOnAWorkingConnection, IsReportedNotRepeated) {
    const auto& c = GetParam();
    int ends = 0;
    FakeSsipServer server(runtime.SocketPath(), [&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command == "." && ends++ == c.Served) return c.EndOfMessage;
        return std::nullopt;
    });
    screenreaders::SpeechDispatcher reader(clock);
    std::vector<std::string> heard;
    for (int served = 0; served < c.Served; ++served) {
        heard.push_back("earlier " + std::to_string(served));
        reader.Speak(heard.back(), false);
        ASSERT_TRUE(reader.WaitUntilSent(30s));
    }
    reader.Speak("hello", false);
    heard.push_back("hello");
    // Either the failure is reported or the text is said again.
    ASSERT_TRUE(WaitUntil([&] { return Reports() == 1 || server.Messages().size() > heard.size(); }));
    EXPECT_EQ(server.Messages(), heard);
    ASSERT_EQ(Reports(), 1u) << "the failure was not reported";
    reader.Speak("next", false);
    heard.push_back("next");
    ASSERT_EQ(clock->AwaitBackOff(1), 1000ms);
    EXPECT_EQ(server.Connections(), 1);
    clock->Advance(1000ms);
    ASSERT_TRUE(WaitUntil([&] { return server.Messages().size() >= heard.size(); }));
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    EXPECT_EQ(server.Messages(), heard);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(Reports(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherBackEnd, LostOnAWorkingConnection,
    ::testing::Values(LostCase{"ReplyCutOff", 0, {"22", true}}, LostCase{"ErrorInPlaceOfTheId", 0, {"300 ERR\r\n"}},
                      LostCase{"EndedBeforeTheReplyAfterEarlierMessages", 1, {"", true}},
                      LostCase{"EndedAfterTheIdLineAfterEarlierMessages", 1, {"225-2\r\n", true}}),
    [](const auto& info) { return std::string(info.param.Name); });

// [WHAT COUNTS AS SENT]

struct UnsentCase {
    const char* Name;
    std::string Command;  // the first of these the daemon gets has this answer
    SsipAnswer Answer;
    bool AskedAfterTheLoss;  // else asked at once, while the text is on its way
};

void PrintTo(const UnsentCase& c, std::ostream* out) { *out << c.Name; }

class LostText : public BackEnd, public ::testing::WithParamInterface<UnsentCase> {};

// A text the daemon did not take is not counted as sent, whether it was lost before the question
// or while the question waited. A text that goes out later is sent again.
TEST_P(LostText, IsNotCountedAsSent) {
    const auto& c = GetParam();
    ScopedValue<std::chrono::milliseconds> timeout{SpeechDispatcherClient::Timeout, 200ms};
    bool answered = false;
    FakeSsipServer server(runtime.SocketPath(), [&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command != c.Command || std::exchange(answered, true)) return std::nullopt;
        return c.Answer;
    });
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("lost", false);
    if (c.AskedAfterTheLoss) {
        ASSERT_TRUE(WaitUntil([&] { return Reports() == 1; })) << "the loss was not reported";
    }
    EXPECT_FALSE(reader.WaitUntilSent(30s)) << "a text the daemon did not take counted as sent";
    EXPECT_TRUE(WaitUntil([&] { return Reports() == 1; })) << "the loss was not reported";

    reader.Speak("next", false);
    ASSERT_EQ(clock->AwaitBackOff(1), 1000ms);
    clock->Advance(1000ms);
    ASSERT_TRUE(WaitUntil([&] { return !server.Messages().empty() && server.Messages().back() == "next"; }));
    EXPECT_TRUE(reader.WaitUntilSent(30s)) << "a text the daemon took after the loss did not count as sent";
    EXPECT_EQ(Reports(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherBackEnd, LostText,
    ::testing::Values(UnsentCase{"SpeakNeverAnswered", "SPEAK", {""}, false},
                      UnsentCase{"SpeakNeverAnsweredAskedAfterTheLoss", "SPEAK", {""}, true},
                      UnsentCase{"EndedAtTheSpeak", "SPEAK", {"", true}, true},
                      UnsentCase{"EndedBeforeTheMessageId", ".", {"", true}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// [QUEUE RULES]

struct Request {
    std::string Text;
    bool Interrupt = false;
    bool Stop = false;
};

const Request StopSpeech{"", false, true};

void Give(screenreaders::SpeechDispatcher& reader, const Request& request) {
    if (request.Stop) {
        reader.Stop();
    } else {
        reader.Speak(request.Text, request.Interrupt);
    }
}

struct QueueCase {
    const char* Name;
    std::vector<Request> Given;  // while the daemon holds the first utterance
    std::vector<std::string> Messages;
    std::vector<std::string> Commands;  // after the naming and the first utterance's SPEAK
};

void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.Name; }

class QueueRules : public BackEnd, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueRules, DecideWhatGoesOutAndInWhichOrder) {
    const auto& c = GetParam();
    std::unique_ptr<FakeSsipServer> server;
    Gate gate;  // after the server: a server held by it is released before it stops
    server = std::make_unique<FakeSsipServer>(runtime.SocketPath(), [&](const std::string&) -> std::optional<SsipAnswer> {
        gate.Pass();
        return std::nullopt;
    });
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("first", false);
    ASSERT_TRUE(WaitUntil([&] { return gate.Holding(); })) << "the daemon was never asked anything";
    for (const auto& request : c.Given) Give(reader, request);
    EXPECT_FALSE(reader.WaitUntilSent(0ms));
    gate.Open();
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    std::vector<std::string> commands = {NamingLine(), "SPEAK"};
    commands.insert(commands.end(), c.Commands.begin(), c.Commands.end());
    EXPECT_EQ(server->Commands(), commands);
    EXPECT_EQ(server->Messages(), c.Messages);
    EXPECT_EQ(Reports(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherBackEnd, QueueRules,
    ::testing::Values(
        QueueCase{"InTheOrderGiven", {{"a"}, {"b"}, {"c"}}, {"first", "a", "b", "c"}, {"SPEAK", "SPEAK", "SPEAK"}},
        QueueCase{"InterruptDropsTheQueued", {{"a"}, {"b"}, {"c", true}}, {"first", "c"}, {"CANCEL SELF", "SPEAK"}},
        QueueCase{"InterruptKeepsWhatComesAfter", {{"a", true}, {"b"}}, {"first", "a", "b"},
                  {"CANCEL SELF", "SPEAK", "SPEAK"}},
        QueueCase{"StopDropsTheQueued", {{"a"}, {"b"}, StopSpeech}, {"first"}, {"CANCEL SELF"}},
        QueueCase{"SpeechAfterStop", {{"a"}, StopSpeech, {"b"}}, {"first", "b"}, {"CANCEL SELF", "SPEAK"}},
        QueueCase{"InterruptWithoutTextOnlySilences", {{"a"}, {"", true}}, {"first"}, {"CANCEL SELF"}},
        // A slow daemon builds no backlog: only the newest texts wait, in their order.
        QueueCase{"OnlyTheNewestTextsWait", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, {"first", "c", "d", "e"},
                  {"SPEAK", "SPEAK", "SPEAK"}},
        QueueCase{"AnInterruptWaitsBeforeTheNewestTexts", {{"a", true}, {"b"}, {"c"}, {"d"}, {"e"}},
                  {"first", "a", "c", "d", "e"}, {"CANCEL SELF", "SPEAK", "SPEAK", "SPEAK", "SPEAK"}},
        QueueCase{"AStopWaitsBeforeTheNewestTexts", {StopSpeech, {"a"}, {"b"}, {"c"}, {"d"}},
                  {"first", "b", "c", "d"}, {"CANCEL SELF", "SPEAK", "SPEAK", "SPEAK"}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct OutageCase {
    const char* Name;
    std::vector<Request> Given;  // after the first utterance found no daemon
    std::vector<std::string> Messages;
    std::vector<std::string> Commands;  // after the naming
};

void PrintTo(const OutageCase& c, std::ostream* out) { *out << c.Name; }

class Outage : public BackEnd, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(Outage, KeepsOnlyTheNewestRequestForWhenTheDaemonIsBack) {
    const auto& c = GetParam();
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("lost", false);
    ASSERT_EQ(clock->AwaitBackOff(1), 1000ms);
    for (const auto& request : c.Given) Give(reader, request);
    // Nothing can go out while the daemon is away: the wait ends at once.
    EXPECT_FALSE(reader.WaitUntilSent(30s));
    FakeSsipServer server(runtime.SocketPath());
    clock->Advance(1000ms);
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 1; })) << "no new attempt after the back-off";
    ASSERT_TRUE(reader.WaitUntilSent(30s));
    std::vector<std::string> commands = {NamingLine()};
    commands.insert(commands.end(), c.Commands.begin(), c.Commands.end());
    EXPECT_EQ(server.Commands(), commands);
    EXPECT_EQ(server.Messages(), c.Messages);
    EXPECT_EQ(Reports(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherBackEnd, Outage,
    ::testing::Values(OutageCase{"TheOneThatFoundNoDaemon", {}, {"lost"}, {"SPEAK"}},
                      OutageCase{"NewestOnly", {{"a"}, {"b"}, {"c"}}, {"c"}, {"SPEAK"}},
                      OutageCase{"NewestInterrupts", {{"a"}, {"b", true}}, {"b"}, {"CANCEL SELF", "SPEAK"}},
                      OutageCase{"NewestIsAStop", {{"a"}, StopSpeech}, {}, {"CANCEL SELF"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BackEnd, AttemptsAreSpacedByABackOffThatGrowsAndIsResetBySuccess) {
    screenreaders::SpeechDispatcher reader(clock);
    reader.Speak("x", false);
    const std::vector<std::chrono::milliseconds> expected = {1000ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms};
    std::unique_ptr<FakeSsipServer> server;
    for (std::size_t attempt = 1; attempt <= expected.size(); ++attempt) {
        auto backOff = clock->AwaitBackOff(attempt);
        ASSERT_EQ(backOff, expected[attempt - 1]) << "back-off " << attempt;
        // Not a moment early: a wait that the clock has not yet reached brings no attempt.
        clock->Advance(backOff - 1ms);
        EXPECT_EQ(clock->Waits().size(), attempt);
        // The daemon is back for the attempt after the last back-off.
        if (attempt == expected.size()) server = std::make_unique<FakeSsipServer>(runtime.SocketPath());
        clock->Advance(1ms);
    }
    ASSERT_TRUE(WaitUntil([&] { return server->Messages().size() == 1; })) << "speech did not come back";
    EXPECT_TRUE(reader.WaitUntilSent(30s));
    EXPECT_EQ(Reports(), 1u);

    // A new outage starts again from the shortest back-off, and is reported again.
    server.reset();
    reader.Speak("y", false);
    EXPECT_EQ(clock->AwaitBackOff(expected.size() + 1), 1000ms);
    EXPECT_TRUE(WaitUntil([&] { return Reports() == 2; }));
}

}  // namespace
}  // namespace wembric::orvatel
