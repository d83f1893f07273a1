/*
 * Tests a popup dialog that speaks a message once a delay has passed on a shared DeltaBasedTimer,
 * repeats it on the arrow keys, and closes on Escape, Return or keypad Enter. The fixture pushes a
 * plain screen underneath. Show builds a dialog on the fixture's timer, subscribes to its Closed
 * event to capture the elapsed time, the timer value, the top screen and the sender at the moment
 * of closing, then pushes the dialog. Frames advance the timer, so the tests drive time by calling
 * Frame and Tap.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/dialogs/PopupDialog.h"

namespace wembric::testing {
namespace {

class PlainScreen : public Screen {
public:
    void Update(float) override {}
};

class PopupDialogTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        TheGame->Screens.Push(Below);
    }
    // The delay is in milliseconds and is measured on the fixture's timer.
    std::shared_ptr<PopupDialog> Show(int32_t delay) {
        auto dialog = std::make_shared<PopupDialog>("A reward can be claimed", Timer, delay);
        dialog->Closed.Subscribe([this](PopupDialog* sender, const PopupDialog::ClosedEventArgs& closed) {
            ClosedTimes.push_back(closed.ElapsedTime);
            TimerAtClose = Timer->ElapsedMilliseconds;
            TopWhenClosed = TheGame->Screens.Top();
            Sender = sender;
        });
        TheGame->Screens.Push(dialog);
        return dialog;
    }

    std::shared_ptr<PlainScreen> Below = std::make_shared<PlainScreen>();
    // Shared by the fixture and every dialog it builds; each frame advances it.
    std::shared_ptr<DeltaBasedTimer> Timer = std::make_shared<DeltaBasedTimer>();
    std::vector<int32_t> ClosedTimes;
    std::shared_ptr<Screen> TopWhenClosed;
    PopupDialog* Sender = nullptr;
    // Stays -1 until Closed is raised.
    float TimerAtClose = -1;
};

TEST_F(PopupDialogTest, ADelayedDialogIgnoresKeysUntilItHasSpoken) {
    auto dialog = Show(250);
    // Each tap takes three frames of 10 ms: the keys all land within the first 250 ms.
    for (WbKeys key : {WbKeys::ESCAPE, WbKeys::RETURN, WbKeys::KP_ENTER, WbKeys::LEFT, WbKeys::DOWN}) Tap(key);
    // Keys that arrive before the message is spoken are ignored: nothing is said and nothing
    // closes.
    EXPECT_TRUE(TakeTexts().empty());
    EXPECT_FALSE(dialog->Spoken());
    EXPECT_EQ(TheGame->Screens.Top(), dialog);
    while (Timer->ElapsedMilliseconds < 240) Frame();
    EXPECT_TRUE(TakeTexts().empty());
    Frame();  // the timer reaches 250 before the dialog's update
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"A reward can be claimed", true}}));
    Frame();
    EXPECT_TRUE(TakeTexts().empty()) << "spoken once";
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(TopWhenClosed, Below) << "popped before Closed is raised";
    EXPECT_EQ(Sender, dialog.get());
    ASSERT_EQ(ClosedTimes.size(), 1u);
    EXPECT_GE(ClosedTimes[0], 250);
    // The reported time is the timer's whole milliseconds at the moment of closing, and it is
    // never less than the delay.
    EXPECT_EQ(ClosedTimes[0], static_cast<int32_t>(TimerAtClose));
}

TEST_F(PopupDialogTest, ArrowsRepeatTheTextAndEscapeOrEnterCloses) {
    for (WbKeys closeKey : {WbKeys::ESCAPE, WbKeys::RETURN, WbKeys::KP_ENTER}) {
        ClosedTimes.clear();
        // With a delay of 0, the message is spoken on the first frame.
        Show(0);
        Frame();
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"A reward can be claimed"}) << "speaks at its first update";
        for (WbKeys arrow : {WbKeys::LEFT, WbKeys::RIGHT, WbKeys::UP, WbKeys::DOWN}) Tap(arrow);
        // Each of the four arrows repeats the text once.
        EXPECT_EQ(TakeTexts().size(), 4u);
        Tap(WbKeys::SPACE);
        EXPECT_TRUE(ClosedTimes.empty()) << "Space does not close";
        Tap(closeKey);
        EXPECT_EQ(ClosedTimes.size(), 1u);
        EXPECT_EQ(TheGame->Screens.Top(), Below);
        EXPECT_TRUE(TakeTexts().empty());
    }
}

TEST_F(PopupDialogTest, AnArrowAndReturnInOneFrameRepeatAndClose) {
    Show(0);
    Frame();
    TakeTexts();
    Down(WbKeys::UP);
    Down(WbKeys::RETURN);
    // Down presses keys without releasing them, so both reach the same frames; both still take
    // effect, giving one repeat and one close.
    Frame();
    Frame();
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"A reward can be claimed"});
    EXPECT_EQ(ClosedTimes.size(), 1u);
    EXPECT_EQ(TheGame->Screens.Top(), Below);
}

TEST_F(PopupDialogTest, ElapsedTimeIsTheTimersWholeMilliseconds) {
    // Built with no delay argument and never pushed; ElapsedTime reads the timer directly.
    PopupDialog dialog("x", Timer);
    Timer->ElapsedMilliseconds = 249.9f;
    // 249.9 is truncated to 249.
    EXPECT_EQ(dialog.ElapsedTime(), 249);
    Timer->ElapsedMilliseconds = 1e12f;
    // A timer value beyond the int32 range saturates at its maximum.
    EXPECT_EQ(dialog.ElapsedTime(), std::numeric_limits<int32_t>::max());
    dialog.Timer.reset();
    // With no timer, ElapsedTime is 0.
    EXPECT_EQ(dialog.ElapsedTime(), 0);
}

}  // namespace
}  // namespace wembric::testing
