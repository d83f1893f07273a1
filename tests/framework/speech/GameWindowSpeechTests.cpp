// The window's reaction to switches of speech back end: the Ctrl interrupter while the system
// voice or Speech Dispatcher speaks, the keyboard grab while JAWS does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeScreenReaders.h"
#include "FakeSsipServer.h"
#include "framework/core/Game.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/speech/Speech.h"
#include "tests/support/FakeWindowSystem.h"

namespace wembric {
namespace {

using orvatel::ScreenReaderType;
using testing::FakeScreenReaderFactory;

// A game that does no work: creating and destroying it is what subscribes and unsubscribes the
// window, as the first test checks.
struct IdleGame : Game {
    void Update(float) override {}
    void Initialize() override {}
};

struct WindowSpeech : ::testing::Test {
    WindowSpeech() {
        Keyboard::Reset();
        auto priorities = orvatel::AdaptiveSpeechOutput::WindowsPriorities();
        // Appended so that the Windows priority list also offers Speech Dispatcher.
        priorities.emplace_back(ScreenReaderType::SpeechDispatcher, 70);
        // The factory is installed before the game exists, so the window follows speech backed by
        // the fakes.
        Speech::SetScreenReaderFactoryForTests(factory, priorities);
        game = std::make_unique<IdleGame>();
    }
    ~WindowSpeech() override {
        // The game goes first, so its subscriptions are gone before Speech and Keyboard are reset.
        game.reset();
        Speech::ResetForTests();
        Keyboard::Reset();
    }

    // Makes the type the only available one and lets Speech switch to it.
    void SwitchTo(ScreenReaderType type) {
        factory->Available = {type};
        // Speaking makes Speech choose among the available types, which causes the switch.
        Speech::Speak("switch", false);
        factory->ClearLines();
    }

    // Whether a Ctrl press stopped the current back end.
    bool CtrlStops(WbKeys key = WbKeys::LCTRL) {
        factory->ClearLines();
        Keyboard::KeyDown.Invoke(key);
        auto lines = factory->Lines();
        // Exactly one line that ends in " stop": a key that stops nothing leaves no lines, and any
        // other activity would add different ones.
        return lines.size() == 1 && lines[0].ends_with(" stop");
    }

    testing::FakeWindowSystemScope windows;
    std::shared_ptr<FakeScreenReaderFactory> factory = std::make_shared<FakeScreenReaderFactory>();
    std::unique_ptr<IdleGame> game;
};

TEST_F(WindowSpeech, SubscribesToSwitchesAndLeavesOnDestruction) {
    // The window's subscription, made when the fixture created the game.
    EXPECT_EQ(Speech::ScreenReaderSwitched.Count(), 1u);
    SwitchTo(ScreenReaderType::SAPI);
    // Switching to SAPI adds the Ctrl interrupter as the only KeyDown subscriber.
    EXPECT_EQ(Keyboard::KeyDown.Count(), 1u);
    game.reset();
    EXPECT_EQ(Speech::ScreenReaderSwitched.Count(), 0u);
    EXPECT_EQ(Keyboard::KeyDown.Count(), 0u);
}

TEST_F(WindowSpeech, CtrlStopsTheSystemVoiceAndSpeechDispatcherOnly) {
    struct Step {
        ScreenReaderType Type;
        bool Interrupter;
    };
    // Interrupting and other types alternate, so each switch both adds and removes the
    // interrupter; SAPI and Speech Dispatcher each come twice.
    const Step steps[] = {{ScreenReaderType::SAPI, true},  {ScreenReaderType::NVDA, false},
                          {ScreenReaderType::SAPI, true},  {ScreenReaderType::SpeechDispatcher, true},
                          {ScreenReaderType::Jaws, false}, {ScreenReaderType::SpeechDispatcher, true},
                          {ScreenReaderType::ZDSR, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(orvatel::ScreenReaderTypeName(step.Type));
        SwitchTo(step.Type);
        // A count of exactly 1 shows that returning to an interrupting type does not subscribe the
        // interrupter a second time.
        EXPECT_EQ(Keyboard::KeyDown.Count(), step.Interrupter ? 1u : 0u);
        EXPECT_EQ(CtrlStops(WbKeys::LCTRL), step.Interrupter);
        EXPECT_EQ(CtrlStops(WbKeys::RCTRL), step.Interrupter);
        // A letter and another modifier stop nothing.
        EXPECT_FALSE(CtrlStops(WbKeys::A));
        EXPECT_FALSE(CtrlStops(WbKeys::LSHIFT));
    }
}

TEST_F(WindowSpeech, CtrlFromTheEventPumpStopsSpeechDispatcher) {
    SwitchTo(ScreenReaderType::SpeechDispatcher);
    // The key comes through the fake window system and the event poll, not by invoking KeyDown
    // directly.
    windows->PushKey(static_cast<int>(WbKeys::RCTRL), true);
    game->Window->PollEvents();
    EXPECT_EQ(factory->Lines(), std::vector<std::string>{"SpeechDispatcher stop"});
}

TEST_F(WindowSpeech, KeyboardIsGrabbedWhileJawsSpeaks) {
    SwitchTo(ScreenReaderType::Jaws);
    EXPECT_TRUE(windows->Grabbed);
    SwitchTo(ScreenReaderType::NVDA);
    EXPECT_FALSE(windows->Grabbed);
    SwitchTo(ScreenReaderType::Jaws);
    Speech::Output().SetPreferSapi(false);
    factory->Available = {ScreenReaderType::Jaws, ScreenReaderType::SAPI};
    Speech::Output().SetPreferSapi(true);  // (Jaws, SAPI): the grab is released
    // The switch to SAPI releases the grab.
    EXPECT_FALSE(windows->Grabbed);
    // The one subscriber is SAPI's interrupter.
    EXPECT_EQ(Keyboard::KeyDown.Count(), 1u);
}

TEST_F(WindowSpeech, SwitchOnAnotherThreadIsFollowedOnTheMainThread) {
    struct Case {
        ScreenReaderType Type;
        bool Interrupter;
        bool Grabbed;
    };
    // One case for each reaction: the interrupter without a grab, and the grab without the
    // interrupter.
    for (const Case& c : {Case{ScreenReaderType::SpeechDispatcher, true, false}, Case{ScreenReaderType::Jaws, false, true}}) {
        SCOPED_TRACE(orvatel::ScreenReaderTypeName(c.Type));
        factory->Available = {c.Type};
        const auto subscribers = Keyboard::KeyDown.Count();
        // The download screen speaks its progress from its worker thread.
        std::thread([] { Speech::Speak("50%", false); }).join();
        // Keyboard events and the window layer belong to the main thread: nothing of the window's
        // reaction ran on the speaking thread...
        EXPECT_EQ(Keyboard::KeyDown.Count(), subscribers);
        // The grab was not taken on the worker thread either.
        EXPECT_FALSE(windows->Grabbed);
        // ...it runs on the main thread at the next event poll.
        game->Window->PollEvents();
        // At the poll the queued switch is applied: the interrupter only for Speech Dispatcher.
        EXPECT_EQ(Keyboard::KeyDown.Count(), c.Interrupter ? 1u : 0u);
        EXPECT_EQ(CtrlStops(), c.Interrupter);
        EXPECT_EQ(windows->Grabbed, c.Grabbed);
    }
}

TEST_F(WindowSpeech, SwitchesFromBothThreadsAreFollowedInTheirOrder) {
    factory->Available = {ScreenReaderType::SpeechDispatcher};
    // This switch waits for the main thread.
    std::thread([] { Speech::Speak("50%", false); }).join();
    // A later switch on the main thread comes after the waiting one, not before it.
    SwitchTo(ScreenReaderType::NVDA);
    // Both switches are applied in order, so NVDA, the later one, decides; had the waiting Speech
    // Dispatcher switch run last, Ctrl would stop it.
    game->Window->PollEvents();
    EXPECT_EQ(Keyboard::KeyDown.Count(), 0u);
    EXPECT_FALSE(CtrlStops());
}

// Uses the real Speech Dispatcher client against the fake server, with no fake factory installed.
TEST(WindowSpeechDaemon, CtrlWhileTheDaemonIsDownLosesTheStopNotTheGame) {
    Keyboard::Reset();
    testing::ScopedRuntimeDir runtime;
    std::atomic<int> reported{0};
    testing::ScopedValue<std::function<void(std::exception_ptr)>> callback(Speech::FailureCallback,
                                                                           [&](std::exception_ptr) { ++reported; });
    // Reset after the runtime folder and the callback are in place, so the speech started below
    // uses the private socket and reports to the counter.
    Speech::ResetForTests();
    {
        testing::FakeWindowSystemScope windows;
        IdleGame game;
        auto daemon = std::make_unique<testing::FakeSsipServer>(runtime.SocketPath());
        Speech::Speak("speaking");
        // The daemon is gone before Ctrl asks it to stop.
        daemon.reset();
        // The failed stop must not escape the key event.
        EXPECT_NO_THROW(Keyboard::KeyDown.Invoke(WbKeys::LCTRL));
        EXPECT_TRUE(testing::WaitUntil([&] { return reported == 1; })) << "reports: " << reported;
        // With the daemon gone, nothing queued can be sent within the limit.
        EXPECT_FALSE(Speech::WaitUntilSent(std::chrono::seconds(30)));
        // Still one report after the failed wait: one outage is reported once.
        EXPECT_EQ(reported, 1);
    }
    // Runs after the scope, once the window and game are gone.
    Speech::ResetForTests();
    Keyboard::Reset();
}

}  // namespace
}  // namespace wembric
