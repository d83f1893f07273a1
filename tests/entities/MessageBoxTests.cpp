/*
 * Tests a message box screen made from a message label, a list of buttons and a cancel button,
 * driven by simulated key taps through the game's screen stack. The fixture pushes a plain screen
 * first, so every box sits over it and a closed box should leave that screen on top. Show pushes a
 * box and then drains the recorded speech and sounds, so later assertions see only what the taps
 * caused. The tests check the order of the controls, Tab focus cycling, that a button pops the box
 * before its callback runs, and how Escape and the cancel button dismiss it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/dialogs/MessageBox.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"

namespace wembric::testing {
namespace {

// The screen the box is pushed over.
class PlainScreen : public Screen {
public:
    // Does nothing each frame; it only marks what lies below the box on the stack.
    void Update(float) override {}
};

class MessageBoxTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        // Pushing Below first lets tests check that a closed box leaves Below on top and that the
        // stack count drops back to one.
        TheGame->Screens.Push(Below);
    }
    // Pushes a box and forgets what its push said and played.
    std::shared_ptr<MessageBox> Show(MessageBox::Button cancel, const std::vector<MessageBox::Button>& buttons) {
        // The cancel button is moved into the constructor, while the list of buttons is passed as
        // given.
        auto box = std::make_shared<MessageBox>(DefaultOnlyTheme(), "Wipe the saved game?", std::move(cancel), buttons);
        TheGame->Screens.Push(box);
        // Clears the speech and sounds caused by the push, so each test's expectations start from
        // empty.
        TakeTexts();
        TakePlayed();
        return box;
    }

    std::shared_ptr<PlainScreen> Below = std::make_shared<PlainScreen>();
    // Callback names in the order they ran, written by lambdas that capture the fixture by
    // reference.
    std::vector<std::string> Calls;
};

TEST_F(MessageBoxTest, HoldsTheLabelTheButtonsInOrderAndTheCancelButtonWithEmptyNames) {
    MessageBox box(DefaultOnlyTheme(), "Wipe the saved game?", {"Cancel", nullptr},
                   {{"Yes", nullptr}, {"No", nullptr}});
    // Four controls: the label, the two buttons in their given order, then the cancel button last,
    // although it is the first button argument.
    ASSERT_EQ(box.Controls.Count(), 4);
    // The first control is the label.
    EXPECT_NE(dynamic_cast<LabelControl*>(box.Controls[0].get()), nullptr);
    std::vector<std::string> texts;
    for (const auto& control : box.Controls) {
        texts.push_back(control->Text());
        EXPECT_EQ(control->Name, "");
        EXPECT_TRUE(control->UseDefaultTheme);
        if (auto* button = dynamic_cast<ButtonControl*>(control.get())) {
            EXPECT_TRUE(button->Enabled);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Wipe the saved game?", "Yes", "No", "Cancel"}));
    // CancelControl points at the same control object as the last entry.
    EXPECT_EQ(box.CancelControl, box.Controls[3]);
    // The title stays empty; the message text goes only to the label.
    EXPECT_EQ(box.Title(), "");
}

TEST_F(MessageBoxTest, PushSpeaksTheMessageAndTabReachesEachButton) {
    auto box = std::make_shared<MessageBox>(DefaultOnlyTheme(), "Install the update?",
                                            MessageBox::Button{"No", nullptr},
                                            std::vector<MessageBox::Button>{{"Yes", nullptr}});
    TheGame->Screens.Push(box);
    // Pushing speaks two entries: an empty text flagged true, then the label's text with a
    // trailing space flagged false.
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"", true}, {"Install the update? ", false}}));
    // Three Tabs visit Yes, then the cancel button No, then wrap back to the label; each button is
    // announced as its text followed by the word button.
    Tap(WbKeys::TAB);
    Tap(WbKeys::TAB);
    Tap(WbKeys::TAB);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Yes button ", "No button ", "Install the update? "}));
    // Tab only moves focus and never closes the box.
    EXPECT_EQ(TheGame->Screens.Top(), box);
}

TEST_F(MessageBoxTest, AButtonPopsTheBoxThenRunsItsCallbackWithTheScreenBelowOnTop) {
    std::shared_ptr<Screen> topDuringCallback;
    size_t countDuringCallback = 0;
    // The Yes callback records what the stack looks like while it runs.
    auto box = Show({"No", [&] { Calls.push_back("no"); }},
                    {{"Yes", [&] {
                          Calls.push_back("yes");
                          topDuringCallback = TheGame->Screens.Top();
                          countDuringCallback = TheGame->Screens.Count();
                      }}});
    // Focus starts on the label; one Tab moves it to Yes, and Return activates it.
    Tap(WbKeys::TAB);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(Calls, std::vector<std::string>{"yes"});
    EXPECT_EQ(topDuringCallback, Below);
    // A count of one during the callback shows the box was already popped, leaving only Below.
    EXPECT_EQ(countDuringCallback, 1u);
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{"Click.wav"}) << "the theme's Default click";
    // This Return reaches Below, which ignores it, so no callback runs a second time.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(Calls.size(), 1u) << "a closed box does nothing more";
}

TEST_F(MessageBoxTest, ACallbackMayPushANewScreen) {
    auto next = std::make_shared<PlainScreen>();
    // Because the box is popped before the callback runs, the callback's push lands on top of
    // Below and not under the box.
    Show({"Cancel", nullptr}, {{"OK", [&] { TheGame->Screens.Push(next); }}});
    Tap(WbKeys::TAB);
    Tap(WbKeys::SPACE);
    EXPECT_EQ(TheGame->Screens.Top(), next);
    // Below plus next; the box is gone.
    EXPECT_EQ(TheGame->Screens.Count(), 2u);
}

TEST_F(MessageBoxTest, AButtonWithoutCallbackOnlyClosesTheBox) {
    Show({"Cancel", [&] { Calls.push_back("cancel"); }}, {{"OK", nullptr}});
    Tap(WbKeys::TAB);
    // Keypad Enter activates a button like Return, and a null callback still closes the box
    // without running the cancel callback.
    Tap(WbKeys::KP_ENTER);
    EXPECT_EQ(TheGame->Screens.Top(), Below);
    EXPECT_TRUE(Calls.empty());
}

// One way to dismiss a box that has only a cancel button, named for the failure trace.
struct CancelCase {
    std::string Description;
    std::vector<WbKeys> Keys;
};

TEST_F(MessageBoxTest, WithoutButtonsEscapeOrActivatingTheCancelButtonClosesAndRunsTheCancelCallback) {
    const CancelCase cases[] = {
        {"Escape on the label", {WbKeys::ESCAPE}},
        {"Escape on the cancel button", {WbKeys::TAB, WbKeys::ESCAPE}},
        {"Return on the cancel button", {WbKeys::TAB, WbKeys::RETURN}},
        {"Space on the cancel button", {WbKeys::TAB, WbKeys::SPACE}},
        {"keypad Enter on the cancel button", {WbKeys::TAB, WbKeys::KP_ENTER}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Description);
        // The fixture lives across loop iterations, so Calls is cleared and a fresh box is pushed
        // over Below for each case.
        Calls.clear();
        auto box = Show({"Close", [&] { Calls.push_back("cancel"); }}, {});
        // With no buttons, the box holds only the label and the cancel button.
        EXPECT_EQ(box->Controls.Count(), 2);
        // Escape cancels wherever the focus is, while Return, Space and keypad Enter cancel only
        // once Tab has put the focus on the cancel button.
        for (WbKeys key : test.Keys) Tap(key);
        EXPECT_EQ(Calls, std::vector<std::string>{"cancel"});
        EXPECT_EQ(TheGame->Screens.Top(), Below);
    }
}

TEST_F(MessageBoxTest, ReturnOnTheLabelDoesNothing) {
    Show({"Cancel", [&] { Calls.push_back("cancel"); }}, {{"OK", [&] { Calls.push_back("ok"); }}});
    // The focus is on the label, and Return on a label activates nothing, so the box stays on top.
    Tap(WbKeys::RETURN);
    EXPECT_TRUE(Calls.empty());
    EXPECT_NE(TheGame->Screens.Top(), Below);
}

}  // namespace
}  // namespace wembric::testing
