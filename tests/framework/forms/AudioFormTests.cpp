/*
 * Checks how an audio form moves focus with Tab, Shift+Tab and Alt shortcuts, how Escape reaches
 * its cancel control, what it speaks when pushed on or uncovered on a screen stack, and that an
 * update stops once a handler drops or closes the form. Each test builds a form of lettered labels
 * with MakeForm, presses keys for one frame with Frame, then compares the spoken texts, played
 * sounds and the focus log with the expected ones. TakeSpoken and TakePlayed drain what was
 * gathered so far, so tests call them before a step to discard earlier output. Log is written by
 * the labels' focus handlers and read by the assertions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"

namespace wembric::testing {
namespace {

// A form with a fixed title, so the title spoken on push can be told apart from the control
// descriptions that follow it.
class TitledForm : public AudioForm {
public:
    std::string Title() const override { return "Options."; }
};

// Fixture that adds form building, one-frame key driving, and a log of focus changes on top of
// FormTest's key and speech helpers.
class AudioFormTest : public FormTest {
protected:
    // A form of labels named A, B, C...; the given ones hidden.
    std::shared_ptr<AudioForm> MakeForm(int count, std::vector<int> hidden = {}) {
        auto form = std::make_shared<TitledForm>();
        form->Theme = TestTheme();
        for (int i = 0; i < count; ++i) {
            auto label = std::make_shared<LabelControl>();
            label->SetText(std::string(1, static_cast<char>('A' + i)));
            // The handlers capture this and the creation index, so entries read like "focused 2"
            // by position in Controls; the fixture must outlive every update of the form.
            label->Focused.Subscribe([this, i](AudioFormControl*) { Log.push_back("focused " + std::to_string(i)); });
            label->Unfocused.Subscribe([this, i](AudioFormControl*) { Log.push_back("unfocused " + std::to_string(i)); });
            form->Controls.Add(label);
        }
        // Hidden is set after all labels are added, so the given numbers are positions in
        // Controls, for example {1} hides B.
        for (int index : hidden) form->Controls[index]->Hidden = true;
        return form;
    }

    // Presses the keys for one frame and returns what was spoken.
    std::vector<SpokenText> Frame(AudioForm& form, const std::vector<WbKeys>& keys) {
        // Drains speech from earlier steps so only what this frame says is returned.
        TakeSpoken();
        Press(keys);
        form.Update(16);
        return TakeSpoken();
    }

    std::vector<std::string> Log;
};

// With B hidden, Tab from A goes straight to C and speaks "C " with the flag true; the trailing
// space is C's empty shortcut text. Tab from C wraps to A, and Shift+Tab from A wraps back to C.
// The log shows the old control is unfocused before the new one is focused.
TEST_F(AudioFormTest, TabAndShiftTabSkipHiddenControlsAndWrap) {
    auto form = MakeForm(3, {1});
    EXPECT_EQ(form->HiddenControlCount(), 1);
    EXPECT_EQ(Frame(*form, {WbKeys::TAB}), (std::vector<SpokenText>{{"C ", true}}));
    EXPECT_EQ(form->FocusedIndex, 2);
    EXPECT_TRUE(form->Controls[2]->IsFocused);
    EXPECT_FALSE(form->Controls[0]->IsFocused);
    EXPECT_EQ(Log, (std::vector<std::string>{"unfocused 0", "focused 2"}));
    EXPECT_EQ(Frame(*form, {WbKeys::TAB}), (std::vector<SpokenText>{{"A ", true}}));
    EXPECT_EQ(form->FocusedIndex, 0);
    EXPECT_EQ(Frame(*form, {WbKeys::LSHIFT, WbKeys::TAB}), (std::vector<SpokenText>{{"C ", true}}));
    EXPECT_EQ(form->FocusedIndex, 2);
}

TEST_F(AudioFormTest, TabDoesNothingWithoutAnotherControlToFocus) {
    // Three forms with no second visible control: all three hidden, a single control, and none at
    // all. Neither Tab nor Shift+Tab speaks or runs a focus handler, and FocusedIndex stays 0.
    for (auto form : {MakeForm(3, {0, 1, 2}), MakeForm(1), MakeForm(0)}) {
        EXPECT_TRUE(Frame(*form, {WbKeys::TAB}).empty());
        EXPECT_TRUE(Frame(*form, {WbKeys::RSHIFT, WbKeys::TAB}).empty());
        EXPECT_EQ(form->FocusedIndex, 0);
    }
    EXPECT_TRUE(Log.empty());
}

// LockFocus on the focused control blocks Tab and Shift+Tab, yet Escape still clicks the cancel
// control and Alt+C still moves focus to C.
TEST_F(AudioFormTest, LockedFocusStillAllowsShortcutsAndEscape) {
    auto form = MakeForm(3);
    auto cancel = std::make_shared<ButtonControl>();
    cancel->SetText("Close");
    // Disabled, so only Escape's cancel path can produce the one click counted below.
    cancel->Enabled = false;
    int clicks = 0;
    cancel->Clicked.Subscribe([&clicks](AudioFormControl*) { ++clicks; });
    form->Controls.Add(cancel);
    form->CancelControl = cancel;
    form->Controls[0]->LockFocus = true;
    form->Controls[2]->ShortcutKey = WbKeys::C;
    EXPECT_TRUE(Frame(*form, {WbKeys::TAB}).empty());
    EXPECT_TRUE(Frame(*form, {WbKeys::LSHIFT, WbKeys::TAB}).empty());
    EXPECT_EQ(form->FocusedIndex, 0);
    // A disabled button ignores Return but is still clicked by Escape as cancel control.
    TakePlayed();
    Frame(*form, {WbKeys::ESCAPE});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TakePlayed(), (std::vector<PlayedSound>{{"Click.wav", 0}}));
    // An Alt shortcut speaks the newly focused control's description: the text "C", then the
    // shortcut text "alt+C".
    EXPECT_EQ(Frame(*form, {WbKeys::LALT, WbKeys::C}), (std::vector<SpokenText>{{"C alt+C", true}}));
    EXPECT_EQ(form->FocusedIndex, 2);
}

// Controls 0, 1 and 3 share B, and 1 is hidden. With A focused, Right Alt+B passes over A itself
// and hidden B to reach D. With D focused, Left Alt+B wraps to A. B without Alt does nothing.
TEST_F(AudioFormTest, AltShortcutFocusesTheFirstOtherVisibleControlWithTheKey) {
    auto form = MakeForm(4);
    for (int i : {0, 1, 3}) form->Controls[i]->ShortcutKey = WbKeys::B;
    form->Controls[1]->Hidden = true;
    EXPECT_EQ(Frame(*form, {WbKeys::RALT, WbKeys::B}), (std::vector<SpokenText>{{"D alt+B", true}}));
    EXPECT_EQ(form->FocusedIndex, 3);
    EXPECT_EQ(Frame(*form, {WbKeys::LALT, WbKeys::B}), (std::vector<SpokenText>{{"A alt+B", true}}));
    EXPECT_TRUE(Frame(*form, {WbKeys::B}).empty());
    EXPECT_EQ(form->FocusedIndex, 0);
}

// Ctrl+Tab with no tab panel moves no focus and speaks nothing, but TAB is cleared from
// Keyboard::CurrentState, so later readers in the frame do not see it.
TEST_F(AudioFormTest, CtrlTabWithoutTabPagesOnlyTakesTheKey) {
    auto form = MakeForm(3);
    EXPECT_TRUE(Frame(*form, {WbKeys::LCTRL, WbKeys::TAB}).empty());
    EXPECT_EQ(form->FocusedIndex, 0);
    EXPECT_FALSE(Keyboard::CurrentState[static_cast<size_t>(WbKeys::TAB)]);
}

// Escape without a CancelControl speaks and plays nothing.
TEST_F(AudioFormTest, EscapeWithoutCancelControlDoesNothing) {
    auto form = MakeForm(2);
    TakePlayed();
    EXPECT_TRUE(Frame(*form, {WbKeys::ESCAPE}).empty());
    EXPECT_TRUE(TakePlayed().empty());
    auto stranger = std::make_shared<ButtonControl>();
    // ClickControl refuses a control that is not in the form and returns false. For one of its own
    // controls it returns true and plays the click sound. Both the shared_ptr and the raw pointer
    // forms are used.
    EXPECT_FALSE(form->ClickControl(stranger));
    EXPECT_TRUE(form->ClickControl(form->Controls[1].get()));
    EXPECT_EQ(TakePlayed(), (std::vector<PlayedSound>{{"Click.wav", 0}}));
}

// Push speaks the title with the flag true, then the focused control with the flag false. A form
// of no controls speaks only its title. Popping the top form uncovers the first one, which speaks
// just its focused control: B, chosen while it was covered, and not the title.
TEST_F(AudioFormTest, PushSpeaksTitleThenControlAndUncoveringSpeaksOnlyTheControl) {
    ScreenStack stack;
    auto form = MakeForm(2);
    form->Controls[0]->ShortcutKey = WbKeys::A;
    TakeSpoken();
    stack.Push(form);
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"Options.", true}, {"A alt+A", false}}));
    stack.Push(MakeForm(0));
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"Options.", true}}));
    form->FocusControl(1);
    TakeSpoken();
    stack.Pop();
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"B ", false}}));
}

// With A hidden, FocusControl(99) clamps to the last index, 2. FocusControl(-4) leaves focus at 2,
// because the low end is the hidden A.
TEST_F(AudioFormTest, FocusControlClampsAndIgnoresHiddenControls) {
    auto form = MakeForm(3, {0});
    form->FocusControl(99);
    EXPECT_EQ(form->FocusedIndex, 2);
    form->FocusControl(-4);
    EXPECT_EQ(form->FocusedIndex, 2);
    Log.clear();
    // Focusing the focused control again runs every step once more.
    form->FocusControl(2);
    EXPECT_EQ(Log, (std::vector<std::string>{"unfocused 2", "focused 2"}));
    EXPECT_EQ(TakeSpoken().back(), (SpokenText{"C ", true}));
}

// By default, popping keeps FocusedIndex at 2. With ResetFocusOnClose, popping sets it to 0 and
// speaks A with the flag true.
TEST_F(AudioFormTest, ClosingResetsTheFocusWhenAsked) {
    ScreenStack stack;
    auto form = MakeForm(3);
    form->FocusControl(2);
    stack.Push(form);
    stack.Pop();
    EXPECT_EQ(form->FocusedIndex, 2);
    form->ResetFocusOnClose = true;
    stack.Push(form);
    TakeSpoken();
    stack.Pop();
    EXPECT_EQ(form->FocusedIndex, 0);
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"A ", true}}));
}

// The click handler removes the button from its owner and drops the test's only shared_ptr to the
// form. The form is still alive inside the handler, and it has expired once Update returns, so
// Update keeps its own form alive while it runs.
TEST_F(AudioFormTest, AFormDroppedDuringItsOwnUpdateLivesUntilTheUpdateReturns) {
    auto form = MakeForm(0);
    std::weak_ptr<AudioForm> watch = form;
    auto button = std::make_shared<ButtonControl>();
    bool aliveInHandler = false;
    button->Clicked.Subscribe([&](AudioFormControl* sender) {
        sender->Owner->Controls.RemoveRange(0, 1);
        form.reset();
        aliveInHandler = !watch.expired();
    });
    form->Controls.Add(button);
    // A raw pointer is kept because form is reset inside the handler; it is used only for the one
    // Update call.
    AudioForm* raw = form.get();
    // From here the button is held by the form's Controls, so RemoveRange in the handler takes it
    // out while its own Clicked handler runs.
    button.reset();
    Press({WbKeys::RETURN});
    raw->Update(16);
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(watch.expired());
}

TEST_F(AudioFormTest, AFormThatLeavesItsStackRunsNoFurtherStepOfThatFrame) {
    struct Case {
        const char* Name;
        std::vector<WbKeys> Keys;
    };
    // Each case presses Escape together with keys that, in the same frame, would otherwise click
    // the focused button or move focus with Alt+A.
    const Case cases[] = {
        {"escape and return", {WbKeys::ESCAPE, WbKeys::RETURN}},
        {"escape and an alt shortcut", {WbKeys::ESCAPE, WbKeys::LALT, WbKeys::A}},
        {"escape, alt shortcut and return", {WbKeys::ESCAPE, WbKeys::RALT, WbKeys::A, WbKeys::RETURN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScreenStack stack;
        auto form = MakeForm(1);
        form->Controls[0]->ShortcutKey = WbKeys::A;
        auto close = std::make_shared<ButtonControl>();
        close->SetText("Close");
        int clicks = 0;
        close->Clicked.Subscribe([&clicks, &form](AudioFormControl*) {
            ++clicks;
            // Pops as the game's close buttons do: the form must be on its stack.
            form->Stack->Pop();
        });
        form->Controls.Add(close);
        form->CancelControl = close;
        // The close button is focused, so Return would click it. clicks staying at 1 shows that
        // the pop from Escape ends the frame before Return or the shortcut act.
        form->FocusControl(1);
        stack.Push(form);
        Log.clear();
        EXPECT_TRUE(Frame(*form, c.Keys).empty()) << "nothing is focused or spoken once the form is gone";
        EXPECT_EQ(clicks, 1);
        // FocusedIndex stays 1 and Log stays empty, so Alt+A focused nothing after the form left
        // its stack.
        EXPECT_EQ(form->FocusedIndex, 1);
        EXPECT_TRUE(Log.empty());
        EXPECT_TRUE(stack.Empty());
    }
}

// B's focus handler pops the form. Tab and Escape arrive in one frame: Tab focuses B and speaks "B
// ", the handler closes the form, and Escape is not handled, so the cancel button is not clicked.
TEST_F(AudioFormTest, AFocusHandlerThatClosesTheFormEndsItsUpdate) {
    ScreenStack stack;
    auto form = MakeForm(2);
    form->Controls[1]->Focused.Subscribe([&form](AudioFormControl*) { form->Stack->Pop(); });
    auto cancel = std::make_shared<ButtonControl>();
    int clicks = 0;
    cancel->Clicked.Subscribe([&clicks](AudioFormControl*) { ++clicks; });
    form->Controls.Add(cancel);
    form->CancelControl = cancel;
    stack.Push(form);
    EXPECT_EQ(Frame(*form, {WbKeys::TAB, WbKeys::ESCAPE}), (std::vector<SpokenText>{{"B ", true}}));
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(clicks, 0) << "Escape reaches no cancel control of a closed form";
    // Off any stack a form is still driven by hand, as the tests above do.
    EXPECT_EQ(Frame(*form, {WbKeys::ESCAPE}), (std::vector<SpokenText>{}));
    // Driving the off-stack form by hand with Escape clicks the cancel control once and speaks
    // nothing.
    EXPECT_EQ(clicks, 1);
}

// UNKNOWN gives an empty shortcut text. Any other key gives "alt+" followed by the key member's
// name, so D1 gives "alt+D1".
TEST_F(AudioFormTest, ShortcutTextNamesTheKeyMember) {
    LabelControl label;
    const std::pair<WbKeys, const char*> cases[] = {
        {WbKeys::UNKNOWN, ""}, {WbKeys::A, "alt+A"}, {WbKeys::D1, "alt+D1"}, {WbKeys::F5, "alt+F5"}};
    for (auto [key, text] : cases) {
        label.ShortcutKey = key;
        EXPECT_EQ(label.ShortcutText(), text);
    }
}

}  // namespace
}  // namespace wembric::testing
