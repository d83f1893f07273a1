// Speech through the Speech Dispatcher back end while the daemon is down, silent or slow: the
// utterance is lost and the failure reported, the game goes on, and speech comes back with the
// daemon.
#include <gtest/gtest.h>

#include <chrono>

#include "FakeSsipServer.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSsipServer;
using testing::ReturnsWithin;
using testing::ScopedRuntimeDir;
using testing::ScopedValue;
using testing::SsipAnswer;

// The kind of each reported failure: "socket", "timeout", "ended" or "other".
std::string Kind(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SocketException&) {
        return "socket";
    } catch (const TimeoutException&) {
        return "timeout";
    } catch (const IOException&) {
        return "ended";
    } catch (...) {
        return "other";
    }
}

// Real speech output over a private runtime folder, with short waits and the reports collected.
struct DaemonSpeech : ::testing::Test {
    DaemonSpeech() { Speech::ResetForTests(); }
    ~DaemonSpeech() override { Speech::ResetForTests(); }

    // Speaks and expects the game to go on within the time two waits on the daemon can take.
    void SpeakAndGoOn(const std::string& text, std::unique_ptr<FakeSsipServer>& daemon) {
        auto started = std::chrono::steady_clock::now();
        bool returned = ReturnsWithin(
            5s, [&] { EXPECT_NO_THROW(Speech::Speak(text)) << text; }, [&] { daemon.reset(); });
        ASSERT_TRUE(returned) << "\"" << text << "\" kept the game waiting for the daemon";
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << text;
    }

    void StartDaemon(FakeSsipServer::Answerer answerer = nullptr) {
        daemon.reset();
        daemon = std::make_unique<FakeSsipServer>(runtime.SocketPath(), std::move(answerer));
    }

    ScopedRuntimeDir runtime;
    ScopedValue<std::chrono::milliseconds> timeout{SpeechDispatcherClient::Timeout, 200ms};
    std::vector<std::string> reported;
    ScopedValue<std::function<void(std::exception_ptr)>> callback{
        Speech::FailureCallback, [this](std::exception_ptr failure) { reported.push_back(Kind(failure)); }};
    std::unique_ptr<FakeSsipServer> daemon;
};

struct FaultCase {
    const char* Name;
    bool Down;                          // no daemon at all, else one that answers so:
    std::chrono::milliseconds Delay;    // every answer this late
    bool Silent;                        // no answer ever
    const char* Reported;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

class FaultyDaemon : public DaemonSpeech, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyDaemon, UtterancesAreLostOnceReportedAndSpeechComesBack) {
    const auto& c = GetParam();
    StartDaemon();
    Speech::Speak("heard");
    daemon.reset();
    if (!c.Down) {
        StartDaemon([&](const std::string& command) -> std::optional<SsipAnswer> {
            SsipAnswer answer = FakeSsipServer::DaemonAnswer(command, 1);
            if (c.Silent) answer.Bytes.clear();
            answer.Delay = c.Delay;
            return answer;
        });
    }
    SpeakAndGoOn("lost", daemon);
    SpeakAndGoOn("lost again", daemon);
    // One outage, one report.
    EXPECT_EQ(reported, std::vector<std::string>{c.Reported});

    StartDaemon();
    Speech::Speak("back");
    EXPECT_EQ(daemon->Messages(), std::vector<std::string>{"back"});
    // A later outage is reported again.
    daemon.reset();
    SpeakAndGoOn("lost later", daemon);
    EXPECT_EQ(reported.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(LostSpeech, FaultyDaemon,
                         ::testing::Values(FaultCase{"Down", true, 0ms, false, "socket"},
                                           FaultCase{"NeverAnswers", false, 0ms, true, "timeout"},
                                           FaultCase{"TwoSecondsPerReply", false, 2000ms, false, "timeout"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DaemonSpeech, NoDaemonAtTheFirstUtteranceThenTheNextFindsIt) {
    std::vector<ScreenReaderSwitchedEventArgs> switches;
    auto token = Speech::ScreenReaderSwitched.Subscribe([&](ScreenReaderSwitchedEventArgs args) { switches.push_back(args); });
    SpeakAndGoOn("lost", daemon);
    EXPECT_EQ(reported, std::vector<std::string>{"socket"});
    EXPECT_EQ(Speech::Output().CurrentType(), ScreenReaderType::Non);
    EXPECT_TRUE(switches.empty());

    StartDaemon();
    Speech::Speak("heard");
    EXPECT_EQ(daemon->Messages(), std::vector<std::string>{"heard"});
    EXPECT_EQ(switches, (std::vector<ScreenReaderSwitchedEventArgs>{{ScreenReaderType::Non, ScreenReaderType::SpeechDispatcher}}));
    Speech::ScreenReaderSwitched.Unsubscribe(token);
}

}  // namespace
}  // namespace wembric::orvatel
