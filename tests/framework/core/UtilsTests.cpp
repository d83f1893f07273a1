#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "FakeWindowSystem.h"
#include "framework/core/AudioEngineLink.h"
#include "framework/core/Utils.h"
#include "framework/platform/Process.h"
#include "framework/speech/RecordingScreenReader.h"
#include "framework/speech/Speech.h"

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
    RecordingSpeechScope speech;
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

// The player hears the failure: the text of the box is spoken through the screen reader before the
// box is shown (a blind player cannot read the box).
class BoxNotingSpeech : public FakeWindowSystem {
public:
    explicit BoxNotingSpeech(RecordingSpeechScope& speech) : speech_(speech) {}
    void ShowSimpleMessageBox(const char* title, const char* message) override {
        SpokenBeforeBox = speech_.Texts();
        FakeWindowSystem::ShowSimpleMessageBox(title, message);
    }
    std::vector<std::string> SpokenBeforeBox;

private:
    RecordingSpeechScope& speech_;
};

TEST_F(UnhandledFailure, TheFailureIsSpokenBeforeTheBoxIsShown) {
    auto windows = std::make_shared<BoxNotingSpeech>(speech);
    platform::SetWindowSystem(windows);
    int code = ExitCodeOf([] { Utils::UnhandledHandler(nullptr, std::make_exception_ptr(std::runtime_error("boom"))); });
    platform::SetWindowSystem(nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(windows->SpokenBeforeBox, (std::vector<std::string>{"Fatal error. The application will be terminated"}));
    EXPECT_EQ(windows->Calls.back(), "MessageBox Fatal error / The application will be terminated");
}

// The main loop runs on while a worker's failure is told (until its own next step fails): what it
// says meanwhile, cutting off what is being said as menus do, must not cut the failure off.
class BoxWhileTheMainLoopSpeaks : public FakeWindowSystem {
public:
    void ShowSimpleMessageBox(const char* title, const char* message) override {
        Speech::Speak("Start game", true);
        FakeWindowSystem::ShowSimpleMessageBox(title, message);
    }
};

TEST_F(UnhandledFailure, WhatTheGameSaysAfterTheFailureWasToldIsDropped) {
    auto windows = std::make_shared<BoxWhileTheMainLoopSpeaks>();
    platform::SetWindowSystem(windows);
    int code = ExitCodeOf([] { Utils::UnhandledHandler(nullptr, std::make_exception_ptr(std::runtime_error("boom"))); });
    platform::SetWindowSystem(nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(speech.Texts(), (std::vector<std::string>{"Fatal error. The application will be terminated"}));
}

// A failure on a thread of the program while the main thread runs on: the error log is written and
// flushed, then the process ends with code 1 from the failing thread without exit handlers, so no
// static object is destroyed under the threads that still run. Output still in the standard
// streams' buffers reaches its file.
struct NotedAtExit {
    ~NotedAtExit() { std::fputs("a static object was destroyed\n", stderr); }
};

void FailOnAThreadWhileTheMainThreadRuns() {
    ::alarm(20);
    platform::SetExitFunction(nullptr);
    Utils::SetUnhandledExceptionHandler(&Utils::UnhandledHandler);
    Utils::FatalErrorCallback = [](std::exception_ptr failure) {
        std::fprintf(stderr, "logged %s\n", Utils::Describe(failure).c_str());
    };
    std::atexit([] { std::fputs("an exit handler ran\n", stderr); });
    static NotedAtExit noted;
    (void)noted;
    std::setvbuf(stderr, nullptr, _IOFBF, 4096);
    std::fputs("buffered before the failure\n", stderr);
    Utils::StartThread([] { throw std::runtime_error("worker failed"); }).detach();
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(UnhandledFailure, AFailureOnAnotherThreadEndsTheProcessWithOneWithoutExitHandlers) {
    std::string output = ::testing::TempDir() + "fatal-on-a-thread-" + std::to_string(::getpid()) + ".txt";
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen(output.c_str(), "w", stderr)) std::_Exit(3);
        FailOnAThreadWhileTheMainThreadRuns();
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::ifstream in(output);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::remove(output.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "; output:\n" << text;
    EXPECT_NE(text.find("buffered before the failure"), std::string::npos) << text;
    EXPECT_NE(text.find("logged std::runtime_error: worker failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("an exit handler ran"), std::string::npos) << text;
    EXPECT_EQ(text.find("a static object was destroyed"), std::string::npos) << text;
}

}  // namespace
}  // namespace wembric::testing
