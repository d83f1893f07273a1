// Speech through the Speech Dispatcher back end while the daemon is down, silent, slow or talking
// nonsense: Speech::Speak returns at once whatever the daemon does, a failure is reported once per
// outage and never leaves Speak, a slow daemon is still heard, and speech comes back with the
// daemon.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "FakeSsipServer.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSsipServer;
using testing::Gate;
using testing::ReturnsWithin;
using testing::ScopedRuntimeDir;
using testing::ScopedValue;
using testing::SsipAnswer;
using testing::WaitUntil;

// The kind of each reported failure: "socket", "timeout", "ended", "malformed" or "other".
std::string Kind(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SocketException&) {
        return "socket";
    } catch (const TimeoutException&) {
        return "timeout";
    } catch (const IOException&) {
        return "ended";
    } catch (const ProtocolViolationException&) {
        return "malformed";
    } catch (const FormatException&) {
        return "malformed";
    } catch (...) {
        return "other";
    }
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const auto& text : texts) joined += "[" + text + "]";
    return joined;
}

// Real speech output over a private runtime folder, with the reports collected.
struct DaemonSpeech : ::testing::Test {
    DaemonSpeech() { Speech::ResetForTests(); }
    ~DaemonSpeech() override { Speech::ResetForTests(); }

    // Speaks and expects Speak to come back while the daemon may still hold its answers.
    void SpeakAndGoOn(const std::string& text, bool interrupt = true) {
        bool returned = ReturnsWithin(
            10s, [&] { EXPECT_NO_THROW(Speech::Speak(text, interrupt)) << text; },
            [&] {
                gate.Open();
                daemon.reset();
            });
        ASSERT_TRUE(returned) << "\"" << text << "\" kept the game waiting for the daemon";
    }

    void StartDaemon(FakeSsipServer::Answerer answerer = nullptr) {
        daemon.reset();
        daemon = std::make_unique<FakeSsipServer>(runtime.SocketPath(), std::move(answerer));
    }

    // Waits until the daemon got the text; says what it got instead.
    void ExpectHeard(const std::string& text) {
        bool heard = WaitUntil([&] {
            auto messages = daemon->Messages();
            return std::find(messages.begin(), messages.end(), text) != messages.end();
        });
        EXPECT_TRUE(heard) << "\"" << text << "\" never reached the daemon; it got " << Joined(daemon->Messages());
    }

    std::vector<std::string> Reported() {
        std::lock_guard lock(reportLock);
        return reported;
    }

    void WaitForReports(std::size_t count) {
        EXPECT_TRUE(WaitUntil([&] { return Reported().size() >= count; }))
            << "waited for " << count << " reports, got " << Joined(Reported());
    }

    ScopedRuntimeDir runtime;
    std::mutex reportLock;
    std::vector<std::string> reported;
    ScopedValue<std::function<void(std::exception_ptr)>> callback{
        Speech::FailureCallback, [this](std::exception_ptr failure) {
            std::lock_guard lock(reportLock);
            reported.push_back(Kind(failure));
        }};
    std::unique_ptr<FakeSsipServer> daemon;
    // Holds the answers of a daemon that passes it; after the daemon, so that it opens first.
    Gate gate;
};

// Daemons that fail fast: short waits, and a start program that notes each attempt and fails.
struct FailingDaemonSpeech : DaemonSpeech {
    FailingDaemonSpeech() {
        runtime.WriteDaemonProgram("echo attempt >> \"" + attempts.string() + "\"\nexit 1\n");
    }

    int Attempts() {
        std::ifstream file(attempts);
        int count = 0;
        for (std::string line; std::getline(file, line);) ++count;
        return count;
    }

    std::filesystem::path attempts = runtime.Path() / "attempts";
    ScopedValue<std::chrono::milliseconds> timeout{SpeechDispatcherClient::Timeout, 200ms};
    ScopedValue<std::chrono::milliseconds> spawnTimeout{SpeechDispatcherClient::SpawnTimeout, 100ms};
};

struct FaultCase {
    const char* Name;
    bool Down;    // no daemon at all, else one that never answers
    const char* Reported;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

class FaultyDaemon : public FailingDaemonSpeech, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyDaemon, UtterancesAreLostOnceReportedAndSpeechComesBack) {
    const auto& c = GetParam();
    StartDaemon();
    Speech::Speak("heard");
    ExpectHeard("heard");
    daemon.reset();
    if (!c.Down) {
        StartDaemon([&](const std::string& command) -> std::optional<SsipAnswer> {
            SsipAnswer answer = FakeSsipServer::DaemonAnswer(command, 1);
            answer.Bytes.clear();
            return answer;
        });
    }
    SpeakAndGoOn("lost");
    SpeakAndGoOn("lost again");
    // Several attempts fail within one outage: one report.
    if (c.Down) {
        EXPECT_TRUE(WaitUntil([&] { return Attempts() >= 3; })) << "attempts: " << Attempts();
    } else {
        EXPECT_TRUE(WaitUntil([&] { return daemon->Connections() >= 3; })) << "connections: " << daemon->Connections();
    }
    WaitForReports(1);
    EXPECT_EQ(Reported(), std::vector<std::string>{c.Reported});

    StartDaemon();
    Speech::Speak("back");
    ExpectHeard("back");
    EXPECT_EQ(Reported().size(), 1u);
    // A later outage is reported again.
    daemon.reset();
    SpeakAndGoOn("lost later");
    WaitForReports(2);
}

INSTANTIATE_TEST_SUITE_P(LostSpeech, FaultyDaemon,
                         ::testing::Values(FaultCase{"Down", true, "socket"},
                                           FaultCase{"NeverAnswers", false, "timeout"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FailingDaemonSpeech, NoDaemonAtTheFirstUtteranceThenTheNextFindsIt) {
    std::vector<ScreenReaderSwitchedEventArgs> switches;
    auto token = Speech::ScreenReaderSwitched.Subscribe([&](ScreenReaderSwitchedEventArgs args) { switches.push_back(args); });
    SpeakAndGoOn("lost");
    WaitForReports(1);
    EXPECT_EQ(Reported(), std::vector<std::string>{"socket"});
    // The back end is chosen without waiting for the daemon, on the speaking thread.
    EXPECT_EQ(Speech::Output().CurrentType(), ScreenReaderType::SpeechDispatcher);

    StartDaemon();
    Speech::Speak("heard");
    ExpectHeard("heard");
    EXPECT_EQ(switches, (std::vector<ScreenReaderSwitchedEventArgs>{{ScreenReaderType::Non, ScreenReaderType::SpeechDispatcher}}));
    Speech::ScreenReaderSwitched.Unsubscribe(token);
}

// [A DAEMON THAT HOLDS ITS ANSWERS]

TEST_F(DaemonSpeech, SpeakNeverWaitsForTheDaemon) {
    // Far longer than the test waits: a Speak that waited for the daemon would be caught.
    ScopedValue<std::chrono::milliseconds> timeout{SpeechDispatcherClient::Timeout, 60s};
    StartDaemon([&](const std::string&) -> std::optional<SsipAnswer> {
        gate.Pass();
        return std::nullopt;
    });
    SpeakAndGoOn("first");
    ASSERT_TRUE(WaitUntil([&] { return gate.Holding(); })) << "the daemon was never asked anything";
    SpeakAndGoOn("second", false);
    SpeakAndGoOn("third", false);
    EXPECT_TRUE(gate.Holding()) << "an utterance came back only after the daemon answered";
    gate.Open();
    ExpectHeard("third");
    EXPECT_EQ(daemon->Messages(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(Reported().empty()) << Joined(Reported());
}

TEST_F(DaemonSpeech, WaitingForTheSendLetsOtherThreadsSpeak) {
    ScopedValue<std::chrono::milliseconds> timeout{SpeechDispatcherClient::Timeout, 60s};
    StartDaemon([&](const std::string&) -> std::optional<SsipAnswer> {
        gate.Pass();
        return std::nullopt;
    });
    Speech::Speak("first");
    ASSERT_TRUE(WaitUntil([&] { return gate.Holding(); })) << "the daemon was never asked anything";
    auto waited = std::async(std::launch::async, [] { return Speech::WaitUntilSent(60s); });
    bool spoke = ReturnsWithin(10s, [] { Speech::Speak("meanwhile", false); }, [&] { gate.Open(); });
    EXPECT_TRUE(spoke) << "Speak waited for WaitUntilSent on another thread";
    gate.Open();
    EXPECT_TRUE(waited.get());
    EXPECT_EQ(daemon->Messages(), (std::vector<std::string>{"first", "meanwhile"}));
}

// [SLOW DAEMONS]

class SlowDaemon : public DaemonSpeech, public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(SlowDaemon, IsHeardAndNothingIsReported) {
    StartDaemon([&](const std::string& command) -> std::optional<SsipAnswer> {
        SsipAnswer answer = FakeSsipServer::DaemonAnswer(command, 1);
        answer.Delay = GetParam();
        return answer;
    });
    SpeakAndGoOn("first");
    SpeakAndGoOn("latest");
    ExpectHeard("latest");
    EXPECT_TRUE(Reported().empty()) << Joined(Reported());
}

INSTANTIATE_TEST_SUITE_P(LostSpeech, SlowDaemon, ::testing::Values(1400ms, 2000ms),
                         [](const auto& info) { return std::to_string(info.param.count()) + "msPerReply"; });

// [ANSWERS THAT MAKE NO SENSE]

struct GarbageCase {
    const char* Name;
    std::string Command;  // the command so answered
    std::string Bytes;
};

void PrintTo(const GarbageCase& c, std::ostream* out) { *out << c.Name; }

class GarbageAnswer : public DaemonSpeech, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageAnswer, EndsTheConnectionIsReportedOnceAndNeverReachesTheGame) {
    const auto& c = GetParam();
    StartDaemon([&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command != c.Command) return std::nullopt;
        return SsipAnswer{c.Bytes};
    });
    SpeakAndGoOn("garbled");
    WaitForReports(1);
    SpeakAndGoOn("garbled again");
    EXPECT_TRUE(WaitUntil([&] { return daemon->Connections() >= 2; })) << "the connection was kept";
    EXPECT_EQ(Reported(), std::vector<std::string>{"malformed"});

    StartDaemon();
    SpeakAndGoOn("back");
    ExpectHeard("back");
}

INSTANTIATE_TEST_SUITE_P(
    LostSpeech, GarbageAnswer,
    ::testing::Values(GarbageCase{"RefusedSpeak", "SPEAK", "301 ERR\r\n"},
                      GarbageCase{"NoMessageIdLine", ".", "225 OK MESSAGE QUEUED\r\n"},
                      GarbageCase{"MessageIdNotANumber", ".", "225-abc\r\n225 OK MESSAGE QUEUED\r\n"},
                      GarbageCase{"EndlessLine", "SPEAK", std::string(64 * 1024, 'x')},
                      GarbageCase{"EndlessReply", "SPEAK", [] {
                                      std::string lines;
                                      while (lines.size() < 64 * 1024) lines += "230-more\r\n";
                                      return lines;
                                  }()}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wembric::orvatel
