#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "FakeWindowSystem.h"
#include "framework/core/AudioEngineLink.h"
#include "framework/core/Utils.h"
#include "framework/platform/Process.h"

namespace wembric::testing {
namespace {

class UnhandledFailure : public ::testing::Test {
protected:
    void SetUp() override { Utils::ResetForTests(); }
    void TearDown() override {
        Utils::ResetForTests();
        AudioEngineLink::Clear();
    }
    FakeWindowSystemScope system;
    ExitTrap trap;
};

int ExitCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProcessExited& exited) {
        return exited.Code;
    }
    return -1;
}

TEST_F(UnhandledFailure, ReleasesTheEngineLogsTellsThePlayerAndExitsWithOne) {
    std::vector<std::string> steps;
    AudioEngineLink::Set(nullptr, [&] { steps.push_back("release"); });
    Utils::FatalErrorCallback = [&](std::exception_ptr failure) {
        steps.push_back("log " + Utils::Describe(failure));
    };
    int code = ExitCodeOf([] { Utils::UnhandledHandler(nullptr, std::make_exception_ptr(std::runtime_error("boom"))); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"release", "log std::runtime_error: boom"}));
    EXPECT_EQ(system->Calls.back(), "MessageBox Fatal error / The application will be terminated");
}

TEST_F(UnhandledFailure, SurvivesAFailingCallback) {
    Utils::FatalErrorCallback = [](std::exception_ptr) { throw std::runtime_error("disk full"); };
    int code = ExitCodeOf([] { Utils::UnhandledHandler(nullptr, std::make_exception_ptr(std::logic_error("x"))); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(system->Calls.back(), "MessageBox Fatal error / The application will be terminated");
}

TEST_F(UnhandledFailure, GuardedThreadBodiesReachTheHandler) {
    std::exception_ptr seen;
    Utils::SetUnhandledExceptionHandler([&](void*, std::exception_ptr failure) { seen = failure; });
    auto thread = Utils::StartThread([] { throw std::out_of_range("index"); });
    thread.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Utils::Describe(seen), "std::out_of_range: index");
}

// The handler entered again on the thread that is already handling a failure (a terminate raised
// inside it, or by a static destructor while it exits) still ends the process with code 1 instead
// of waiting for itself. The alarm bounds a handler that would wait for ever.
struct TerminatesAtExit {
    ~TerminatesAtExit() { std::terminate(); }
};

TEST_F(UnhandledFailure, ReenteredOnItsOwnThreadItStillEndsTheProcessWithOne) {
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
    };
    const Case cases[] = {
        {"terminate inside the handler",
         [] { Utils::FatalErrorCallback = [](std::exception_ptr) { std::terminate(); }; }},
        {"terminate from a static destructor during the exit",
         [] {
             static TerminatesAtExit atExit;
             (void)atExit;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EXIT(
            {
                ::alarm(10);
                platform::SetExitFunction(nullptr);
                Utils::SetUnhandledExceptionHandler(&Utils::UnhandledHandler);
                test.Arrange();
                Utils::RaiseUnhandled(std::make_exception_ptr(std::runtime_error("first")));
            },
            ::testing::ExitedWithCode(1), "");
    }
}

}  // namespace
}  // namespace wembric::testing
