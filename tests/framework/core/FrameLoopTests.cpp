/*
 * Checks the frame limiter's arithmetic and the game loop built on it, against a fake window
 * layer. Its Calls list records each window call as text, while Now and DelayError drive the clock
 * and the overshoot of each sleep. FrameLimiter turns a frame rate into a frame length in
 * nanoseconds and measures deltas from the previous frame start. After each frame it sleeps the
 * rest of the frame, less the previous oversleep. The game tests run single frames through
 * RunFrame or the whole loop through Run, with ExitTrap turning the process exit into an
 * exception. The last test covers how AddNativeLibraryPath extends LD_LIBRARY_PATH.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "TestGame.h"
#include "framework/core/AudioEngineLink.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FrameLimiter.h"
#include "framework/core/Timers.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/platform/Process.h"

namespace wembric::testing {
namespace {

// 1,000,000,000 ns / 60 = 16,666,666.67, truncated.
constexpr uint64_t L60 = 16'666'666;

TEST(FrameLimiter, FrameLengthIsTruncated) {
    EXPECT_EQ(FrameLimiter(60).FrameLength(), L60);
    // 1,000,000,000 / 120 = 8,333,333.33, truncated to 8,333,333.
    EXPECT_EQ(FrameLimiter(120).FrameLength(), 8'333'333u);
}

TEST(FrameLimiter, FirstDeltaCountsFromTheClockZero) {
    FrameLimiter limiter(60);
    // With no earlier frame, 250,000,000 ns since clock zero gives 250 ms.
    EXPECT_FLOAT_EQ(limiter.Delta(250'000'000), 250.0f);
}

struct SleepCase {
    const char* Name;
    uint64_t PreviousOversleepSetup;  // the first frame's delay error, which becomes the oversleep
    uint64_t Work;                    // how long the second frame's work takes
    bool ExpectSleep;
    uint64_t ExpectedSleep;
};

class FrameLimiterSleep : public ::testing::TestWithParam<SleepCase> {};

TEST_P(FrameLimiterSleep, CompensatesOversleepAsTheLoopDoes) {
    const auto& c = GetParam();
    FakeWindowSystem clock;
    FrameLimiter limiter(60);

    // First frame: 1 ms of work, then a sleep that overshoots by the case's amount.
    clock.Now = 0;
    uint64_t start = clock.GetTicksNS();
    clock.Now += 1'000'000;
    clock.DelayError = static_cast<int64_t>(c.PreviousOversleepSetup);
    // The sleep here is 16,666,666 − 1,000,000 ns, overshot by DelayError. The limiter stores that
    // overshoot as Oversleep and the frame's start as the previous start.
    limiter.FinishFrame(clock, start);
    EXPECT_EQ(limiter.Oversleep(), c.PreviousOversleepSetup);
    EXPECT_EQ(limiter.PreviousFrameStart(), start);

    clock.DelayError = 0;
    clock.Calls.clear();
    start = clock.GetTicksNS();
    clock.Now += c.Work;
    limiter.FinishFrame(clock, start);
    if (c.ExpectSleep) {
        ASSERT_EQ(clock.Calls.size(), 1u);
        EXPECT_EQ(clock.Calls[0], "Delay " + std::to_string(c.ExpectedSleep));
    } else {
        EXPECT_TRUE(clock.Calls.empty());
        EXPECT_EQ(limiter.Oversleep(), c.PreviousOversleepSetup) << "a frame without sleep keeps the oversleep";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLimiterSleep,
    ::testing::Values(SleepCase{"SmallerOversleepIsSubtracted", 100'000, 6'666'666, true, 10'000'000 - 100'000},
                      SleepCase{"OversleepEqualToSleepIsIgnored", 10'000'000, 6'666'666, true, 10'000'000},
                      SleepCase{"LargerOversleepIsIgnored", 12'000'000, 6'666'666, true, 10'000'000},
                      SleepCase{"FrameOfAtLeastLDoesNotSleep", 100'000, L60, false, 0},
                      SleepCase{"LongFrameDoesNotSleep", 100'000, 40'000'000, false, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FrameLimiter, EarlyReturnWrapsAndDisablesTheNextCompensation) {
    FakeWindowSystem clock;
    FrameLimiter limiter(60);
    clock.Now = 0;
    clock.DelayError = -1000;  // the delay returns 1 us early
    limiter.FinishFrame(clock, clock.GetTicksNS());
    // The −1000 ns error is kept unsigned and wraps to a huge value.
    EXPECT_EQ(limiter.Oversleep(), static_cast<uint64_t>(-1000));

    clock.DelayError = 0;
    clock.Calls.clear();
    uint64_t start = clock.GetTicksNS();
    clock.Now += 6'666'666;
    // The wrapped oversleep is larger than the 10,000,000 ns sleep, so it is ignored and the full
    // sleep runs.
    limiter.FinishFrame(clock, start);
    ASSERT_EQ(clock.Calls.size(), 1u);
    EXPECT_EQ(clock.Calls[0], "Delay 10000000");
}

class GameLoop : public ::testing::Test {
protected:
    // Keyboard state and the audio engine hooks are static, so they are reset around each test.
    // `system` is the fake window layer read by every test.
    void SetUp() override { Keyboard::Reset(); }
    void TearDown() override {
        Keyboard::Reset();
        AudioEngineLink::Clear();
    }
    FakeWindowSystemScope system;
};

TEST_F(GameLoop, ConstructorOpensAHiddenFullScreenWindowFilledBlack) {
    TestGame game;
    EXPECT_EQ(game.FramesPerSecond, 60u);
    EXPECT_TRUE(game.Screens.Empty());
    EXPECT_FALSE(game.Title.has_value());
    const std::vector<std::string> expected = {"Init", "CreateWindow <null> fullscreen hidden", "ShowWindow",
                                               "RaiseWindow", "FillWindow 0",
                                               "SetHint SDL_ALLOW_ALT_TAB_WHILE_GRABBED=true"};
    EXPECT_EQ(system->Calls, expected);
}

// Without a window the game could take no key and would run unseen until it was killed: it fails
// at once with what the window layer said.
TEST_F(GameLoop, AWindowLayerThatCannotStartOrMakeTheWindowFailsTheGame) {
    struct Case {
        const char* Name;
        bool InitFails;
        bool CreateWindowFails;
        const char* Message;
    };
    const Case cases[] = {
        {"no window system", true, false, "The window system could not be started: no display here"},
        {"no window", false, true, "The game's window could not be created: no display here"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        system->InitFails = test.InitFails;
        system->CreateWindowFails = test.CreateWindowFails;
        system->Error = "no display here";
        try {
            TestGame game;
            ADD_FAILURE() << "the game was made without a window";
        } catch (const WindowUnavailableException& error) {
            EXPECT_EQ(std::string(error.what()), test.Message);
        }
    }
}

TEST_F(GameLoop, FrameRunsEventsTimersUpdateEngineAndRollOverInOrder) {
    TestGame game;
    std::vector<std::string> order;
    DeltaBasedTimer timer;
    // The first callback counts as the engine's per-frame update and the second as its release, as
    // the exit test below checks.
    AudioEngineLink::Set([&] { order.push_back("engine"); }, [&] { order.push_back("release"); });
    game.OnUpdate = [&] {
        order.push_back("update");
        EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 5.0f) << "timers run before the game's update";
        EXPECT_FALSE(Keyboard::IsDown(WbKeys::A)) << "a key polled this frame is not visible yet";
    };
    // The first delta counts from clock zero, so 5,000,000 ns makes a 5 ms frame.
    system->Now = 5'000'000;
    system->PushKey(static_cast<int>(WbKeys::A), true);
    FrameLimiter limiter(game.FramesPerSecond);
    game.RunFrame(limiter);
    EXPECT_EQ(game.Deltas, std::vector<float>{5.0f});
    // Only the callbacks push to order: the game's update comes before the engine update, and
    // release is not called in a normal frame.
    EXPECT_EQ(order, (std::vector<std::string>{"update", "engine"}));
    EXPECT_TRUE(Keyboard::IsDown(WbKeys::A)) << "rolled over at the end of the frame";
}

TEST_F(GameLoop, FrameRateChangedAfterTheLoopStartedHasNoEffect) {
    // ExitTrap turns the process exit into ProcessExited, so Run and RunFrame can end inside the
    // test.
    ExitTrap trap;
    TestGame game;
    // The first frame raises the rate; the third ends the loop, which never returns otherwise.
    game.OnUpdate = [&game] {
        if (game.Deltas.size() == 1) game.FramesPerSecond = 120;
        if (game.Deltas.size() == 3) game.ExitRequested = true;
    };
    system->Calls.clear();
    try {
        game.Run();
        FAIL() << "the loop ends only with the process";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.Code, 0);
    }
    std::vector<std::string> delays;
    for (const auto& call : system->Calls) {
        if (call.rfind("Delay ", 0) == 0) delays.push_back(call);
    }
    const std::string frame60 = "Delay " + std::to_string(L60);
    // The limiter is made once when Run starts, so the rate of 120 set in the first frame never
    // reaches it. The third frame exits before sleeping, which gives two delays for three frames.
    EXPECT_EQ(delays, (std::vector<std::string>{frame60, frame60})) << "both sleeps keep the first rate";
    EXPECT_EQ(game.Deltas.size(), 3u);
}

TEST_F(GameLoop, ExitRequestedMidFrameFinishesTheUpdateThenEndsTheProcess) {
    ExitTrap trap;
    TestGame game;
    bool released = false;
    int engineUpdates = 0;
    AudioEngineLink::Set([&] { ++engineUpdates; }, [&] { released = true; });
    DeltaBasedTimer timer;
    system->Now = 3'000'000;
    system->PushKey(static_cast<int>(WbKeys::B), true);
    // The quit event is polled in this frame and sets ExitRequested.
    system->PushQuit();
    FrameLimiter limiter(game.FramesPerSecond);
    try {
        game.RunFrame(limiter);
        FAIL() << "the process should have ended";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.Code, 0);
    }
    EXPECT_TRUE(game.ExitRequested);
    EXPECT_EQ(game.Deltas.size(), 1u) << "the game's update still ran";
    EXPECT_FLOAT_EQ(timer.ElapsedMilliseconds, 3.0f) << "the frame's timers still ran";
    // On the exit path the engine's release hook runs but its update does not, and the window
    // layer's Quit is the last call made.
    EXPECT_TRUE(released);
    EXPECT_EQ(engineUpdates, 0);
    EXPECT_FALSE(Keyboard::IsDown(WbKeys::B)) << "no roll-over after the exit request";
    EXPECT_EQ(system->Calls.back(), "Quit");
}

TEST_F(GameLoop, QuitRequestedIsRaisedBeforeTheExitFlagIsSet) {
    TestGame game;
    bool flagAtEvent = true;
    game.Window->QuitRequested.Subscribe([&](GameWindow*) { flagAtEvent = game.ExitRequested; });
    system->PushQuit();
    game.Window->PollEvents();
    EXPECT_FALSE(flagAtEvent);
    EXPECT_TRUE(game.ExitRequested);
}

TEST(NativeLibraryPath, AppendsTheProgramFolderSubfolder) {
    // Saved here so that the variable the test rewrites is restored at the end.
    auto saved = platform::GetEnvironmentVariable("LD_LIBRARY_PATH");
    // The expected element is the program folder joined with "lib/", so it ends with a slash.
    auto lib = (platform::ProgramFolder() / "lib/").string();

    ::unsetenv("LD_LIBRARY_PATH");
    Game::AddNativeLibraryPath("lib/");
    EXPECT_EQ(platform::GetEnvironmentVariable("LD_LIBRARY_PATH"), lib) << "no empty element for an unset variable";

    platform::SetEnvironmentVariable("LD_LIBRARY_PATH", "/opt/x");
    Game::AddNativeLibraryPath("lib/");
    EXPECT_EQ(platform::GetEnvironmentVariable("LD_LIBRARY_PATH"), "/opt/x:" + lib);

    // A restarted program inherits the folder already: the path does not grow by one per start.
    for (const char* inherited : {"", "/opt/x:", "/opt/x:/opt/y:"}) {
        // Each inherited value already ends with the folder, and two more calls leave it
        // unchanged.
        platform::SetEnvironmentVariable("LD_LIBRARY_PATH", inherited + lib);
        Game::AddNativeLibraryPath("lib/");
        Game::AddNativeLibraryPath("lib/");
        EXPECT_EQ(platform::GetEnvironmentVariable("LD_LIBRARY_PATH"), inherited + lib);
    }
    platform::SetEnvironmentVariable("LD_LIBRARY_PATH", lib + ":/opt/x");
    Game::AddNativeLibraryPath("lib/");
    EXPECT_EQ(platform::GetEnvironmentVariable("LD_LIBRARY_PATH"), lib + ":/opt/x") << "already anywhere in the path";
    // Elements are compared whole, so lib + "x" counts as another folder and lib is appended.
    platform::SetEnvironmentVariable("LD_LIBRARY_PATH", lib + "x");
    Game::AddNativeLibraryPath("lib/");
    EXPECT_EQ(platform::GetEnvironmentVariable("LD_LIBRARY_PATH"), lib + "x:" + lib) << "a longer name is another folder";

    if (saved) {
        platform::SetEnvironmentVariable("LD_LIBRARY_PATH", *saved);
    } else {
        ::unsetenv("LD_LIBRARY_PATH");
    }
}

}  // namespace
}  // namespace wembric::testing
