/*
 * Tests the static Keyboard and Mouse state by feeding key, text, focus and button events through
 * a fake window system and the real window pump. Each frame runs in a fixed order: PollEvents
 * delivers the queued events, test code reads the state, and Keyboard::Update rolls the current
 * state into the previous one. The tests check how presses, repeats, releases, taken presses,
 * cancelled presses and focus loss show up across frames. They also check which spoken key names
 * each UI culture gives, and what falls back when a culture has no name for a key.
 */
#include <gtest/gtest.h>

#include "FakeWindowSystem.h"
#include "TestGame.h"
#include "framework/core/Culture.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/input/Mouse.h"

namespace wembric::testing {
namespace {

// Turns a key into the integer that PushKey takes and that indexes Keyboard::CurrentState.
constexpr int Code(WbKeys key) { return static_cast<int>(key); }

// Drives the keyboard through the real window pump: poll, look, roll over.
class KeyboardFrames : public ::testing::Test {
protected:
    // Keyboard and Mouse keep static state, so it is reset both before the game is made and after
    // it is gone; otherwise one test's held keys would leak into the next.
    void SetUp() override {
        Keyboard::Reset();
        Mouse::Reset();
        game = std::make_unique<TestGame>();
    }
    void TearDown() override {
        game.reset();
        Keyboard::Reset();
        Mouse::Reset();
    }
    void Poll() { game->Window->PollEvents(); }
    void EndFrame() { Keyboard::Update(); }
    // A whole frame: events, a look at the key, roll-over. Returns what the look saw.
    bool FramePressed(WbKeys key) {
        Poll();
        bool pressed = Keyboard::IsKeyPressed(key);
        // The look has to come between the poll and the roll-over, because that is where game code
        // reads input; after Update the press has moved into the previous state.
        EndFrame();
        return pressed;
    }

    // Declared before game, so the fake system is destroyed after the game that uses it.
    FakeWindowSystemScope system;
    std::unique_ptr<TestGame> game;
};

TEST_F(KeyboardFrames, PressIsVisibleInTheFrameAfterItsEventForOneFrameOnly) {
    std::vector<WbKeys> downs;
    Keyboard::KeyDown.Subscribe([&](WbKeys key) { downs.push_back(key); });
    system->PushKey(Code(WbKeys::SPACE), true);
    // Trace: frame 1 polls the press but reads false, frame 2 reads true, frame 3 reads false
    // while the key is still held down.
    EXPECT_FALSE(FramePressed(WbKeys::SPACE));
    EXPECT_EQ(downs, std::vector<WbKeys>{WbKeys::SPACE}) << "the event fires during the poll";
    EXPECT_TRUE(FramePressed(WbKeys::SPACE));
    EXPECT_FALSE(FramePressed(WbKeys::SPACE));
    EXPECT_TRUE(Keyboard::IsDown(WbKeys::SPACE)) << "held";
    system->PushKey(Code(WbKeys::SPACE), false);
    EXPECT_FALSE(FramePressed(WbKeys::SPACE));
    EXPECT_FALSE(Keyboard::IsDown(WbKeys::SPACE));
}

TEST_F(KeyboardFrames, PressAndReleaseBetweenTwoPollsIsNeverReported) {
    int ups = 0;
    Keyboard::KeyUp.Subscribe([&](WbKeys) { ++ups; });
    system->PushKey(Code(WbKeys::A), true);
    system->PushKey(Code(WbKeys::A), false);
    // Down and up arrive in the same poll, so neither frame sees a press; the up event still fires
    // once.
    EXPECT_FALSE(FramePressed(WbKeys::A));
    EXPECT_FALSE(FramePressed(WbKeys::A));
    EXPECT_EQ(ups, 1);
}

TEST_F(KeyboardFrames, RepeatsAreVisibleInTheirOwnFrameAndRolloverKeepsOtherKeys) {
    system->PushKey(Code(WbKeys::DOWN), true);
    FramePressed(WbKeys::DOWN);
    FramePressed(WbKeys::DOWN);
    system->PushKey(Code(WbKeys::DOWN), true, true);
    system->PushKey(Code(WbKeys::LSHIFT), true);
    Poll();
    EXPECT_FALSE(Keyboard::IsKeyPressed(WbKeys::DOWN));
    EXPECT_TRUE(Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN));
    EndFrame();
    Poll();
    EXPECT_FALSE(Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN)) << "repeat flags are cleared at the roll-over";
    EXPECT_TRUE(Keyboard::IsKeyPressed(WbKeys::LSHIFT));
    EXPECT_TRUE(Keyboard::IsShiftDown());
    EXPECT_TRUE(Keyboard::IsDown(WbKeys::DOWN)) << "roll-over: the held key stays down";
    EndFrame();
}

TEST_F(KeyboardFrames, TakenPressIsInvisibleToLaterCodeUntilTheNextKeyEvent) {
    system->PushKey(Code(WbKeys::TAB), true);
    FramePressed(WbKeys::TAB);
    Poll();
    ASSERT_TRUE(Keyboard::IsKeyPressed(WbKeys::TAB));
    // Writing false into CurrentState is how a consumer takes a press so that later readers in the
    // same frame miss it.
    Keyboard::CurrentState[Code(WbKeys::TAB)] = false;  // a form takes Tab
    EXPECT_FALSE(Keyboard::IsKeyPressed(WbKeys::TAB)) << "later code in the same frame";
    EndFrame();
    EXPECT_FALSE(FramePressed(WbKeys::TAB));
    EXPECT_FALSE(Keyboard::IsDown(WbKeys::TAB)) << "stays taken while no key event arrives";
    system->PushKey(Code(WbKeys::TAB), true, true);  // its repeat reloads the state
    // The repeat only reloads the key as down: the frame of the reload shows no press, and the
    // following frame shows a fresh one.
    EXPECT_FALSE(FramePressed(WbKeys::TAB));
    EXPECT_TRUE(FramePressed(WbKeys::TAB)) << "a new press in the frame after the reload";
}

TEST_F(KeyboardFrames, CancelledPendingPressNeverShows) {
    system->PushKey(Code(WbKeys::ESCAPE), true);
    Poll();
    // The cancel lands between the poll and the roll-over, so that press never becomes visible,
    // even though the key stays down until its release.
    Keyboard::CancelPendingPress(WbKeys::ESCAPE);
    EndFrame();
    EXPECT_FALSE(FramePressed(WbKeys::ESCAPE));
    system->PushKey(Code(WbKeys::ESCAPE), false);
    FramePressed(WbKeys::ESCAPE);
    system->PushKey(Code(WbKeys::ESCAPE), true);
    FramePressed(WbKeys::ESCAPE);
    EXPECT_TRUE(FramePressed(WbKeys::ESCAPE)) << "only that one press was cancelled";
}

TEST_F(KeyboardFrames, FocusLossRaisesTheEventThenReleasesEveryHeldKey) {
    std::vector<std::string> order;
    game->Window->FocusLost.Subscribe([&](GameWindow*) { order.push_back("focus lost"); });
    Keyboard::KeyUp.Subscribe([&](WbKeys key) { order.push_back("up " + std::to_string(Code(key))); });
    system->PushKey(Code(WbKeys::LEFT), true);
    system->PushKey(Code(WbKeys::LCTRL), true);
    FramePressed(WbKeys::LEFT);
    system->PushFocusLost();
    Poll();
    EndFrame();
    // Focus lost comes first, then one up for each held key, named by its Code value (LEFT, then
    // LCTRL).
    EXPECT_EQ(order, (std::vector<std::string>{"focus lost", "up 80", "up 224"}));
    EXPECT_FALSE(Keyboard::IsDown(WbKeys::LEFT));
    EXPECT_FALSE(Keyboard::IsCtrlDown());
}

TEST_F(KeyboardFrames, OnlyTheLastTextOfAFrameRemainsAndItClearsAfterwards) {
    system->PushText("a");
    system->PushText("ž");
    Poll();
    // Two texts in one poll: only the later one is kept.
    EXPECT_EQ(Keyboard::TextInput, "ž");
    EndFrame();
    Poll();
    EXPECT_EQ(Keyboard::TextInput, "");
}

TEST_F(KeyboardFrames, MouseButtonsOneToFiveAreTracked) {
    platform::WindowEvent down;
    down.Type = platform::EventType::MouseButtonDown;
    down.Button = 3;
    platform::WindowEvent unknown = down;
    unknown.Button = 9;
    system->Queue.push_back(down);
    system->Queue.push_back(unknown);
    Poll();
    // Button 3 is stored at index 2; button 9 is outside the tracked range and changes nothing.
    EXPECT_TRUE(Mouse::CurrentState[2]);
    EXPECT_FALSE(Mouse::PreviousState[2]);
    Mouse::Update();
    EXPECT_TRUE(Mouse::PreviousState[2]);
}

TEST(KeyboardState, KeyCodesOutsideTheArraysAreNeverDownOrPressed) {
    Keyboard::Reset();
    // Negative and too-large codes must read as up and not pressed, and cancelling one must do
    // nothing.
    for (int code : {-1, 512, 100000}) {
        auto key = static_cast<WbKeys>(code);
        EXPECT_FALSE(Keyboard::IsKeyPressed(key));
        EXPECT_FALSE(Keyboard::IsKeyPressedOrRepeated(key));
        EXPECT_FALSE(Keyboard::IsDown(key));
        Keyboard::CancelPendingPress(key);
    }
}

struct KeyNameCase {
    const char* Culture;
    WbKeys Key;
    const char* Expected;
};

TEST(KeyNames, SpokenNamesFollowTheCultureWithFallback) {
    // Besides translated names, the cases show that "cs-CZ" falls back to "cs", a key with no name
    // in the culture yields its enum name, and a code with no name yields its number.
    const KeyNameCase cases[] = {
        {"en", WbKeys::A, "A"},
        {"en", WbKeys::RETURN, "enter"},
        {"en", WbKeys::LCTRL, "LCTRL"},
        {"en", WbKeys::F5, "F5"},
        {"en", WbKeys::APOSTROPHE, "aphostrophe"},
        {"en", WbKeys::KP_0, "numpad 0"},
        {"en", static_cast<WbKeys>(50), "50"},
        {"cs", WbKeys::SPACE, "mezerník"},
        {"cs-CZ", WbKeys::SPACE, "mezerník"},
        {"ru", WbKeys::UP, "стрелка вверх"},
        {"tr", WbKeys::COMMA, "virgül"},
        {"sr", WbKeys::PERIOD, "tačka"},
        {"id", WbKeys::SPACE, "spasi"},
        {"de", WbKeys::PAGEDOWN, "page down"},
        {"ru", WbKeys::NUMLOCKCLEAR, "NUMLOCKCLEAR"},
    };
    for (const auto& c : cases) {
        Culture::SetCurrentUICulture(c.Culture);
        EXPECT_EQ(Keyboard::GetKeyName(c.Key), c.Expected) << c.Culture << " " << static_cast<int>(c.Key);
    }
    // Restores English so later tests do not inherit the last culture set here.
    Culture::SetCurrentUICulture("en");
    EXPECT_EQ(WbKeysCount(), 109);
}

}  // namespace
}  // namespace wembric::testing
