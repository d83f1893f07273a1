// Speech as the process ends: once the exit has closed the output (its speech thread ended before
// the statics are destroyed), a text spoken after it, by a worker telling its end, reaches no
// daemon: no output, and with it no speech thread, is made again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeSsipServer.h"
#include "framework/platform/Process.h"
#include "framework/speech/Speech.h"

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSsipServer;
using testing::ScopedRuntimeDir;
using testing::WaitUntil;

struct Exited {};

TEST(SpeechAtTheEnd, AfterTheExitClosedTheOutputNothingIsSpokenAnyMore) {
    Speech::ResetForTests();
    ScopedRuntimeDir runtime;
    FakeSsipServer daemon(runtime.SocketPath());
    Speech::Speak("before the exit");
    ASSERT_TRUE(WaitUntil([&] { return daemon.Messages() == std::vector<std::string>{"before the exit"}; }));

    platform::SetExitFunction([](int) { throw Exited{}; });
    EXPECT_THROW(platform::ExitProcess(0), Exited);
    platform::SetExitFunction(nullptr);

    // A new output would connect again and send it within this wait.
    Speech::Speak("finished");
    Speech::WaitUntilSent(2s);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(daemon.Messages(), std::vector<std::string>{"before the exit"});
    Speech::ResetForTests();
}

}  // namespace
}  // namespace wembric::orvatel
