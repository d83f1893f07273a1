/*
 * Builds key blocks through KeyMapFactory and steps them frame by frame, checking which actions
 * the EventLog records with + or -. Within one key, a matching longer shortcut hides shorter ones
 * it covers, and uncovered shortcuts fire alongside it. CheckDown actions fire every held frame
 * and end with a single "-". Modifier-only shortcuts fire once and end when all their modifiers
 * are up. Smaller tests cover check order, reset, and the text, length, coverage and equality of
 * shortcuts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyTestSupport.h"

namespace wembric::testing {
namespace {

using K = WbKeys;
namespace M = KeyModifiers;

struct ActionSpec {
    std::string Name;
    KeyPressCheckMethod Method;
    std::vector<KeyShortcut> Shortcuts;
};

// Keys held during one frame, and the log expected after it, with entries separated by spaces.
struct FrameSpec {
    std::vector<WbKeys> Held;
    std::string Events;
};

struct DriveCase {
    const char* Name;
    std::vector<ActionSpec> Actions;
    std::vector<FrameSpec> Frames;
};

// CheckPress fires on the frame a shortcut starts matching. CheckDown fires on every frame it
// matches.
constexpr auto Press = KeyPressCheckMethod::CheckPress;
constexpr auto Down = KeyPressCheckMethod::CheckDown;

class KeyBlockDrive : public ::testing::TestWithParam<DriveCase> {
protected:
    // Keyboard state is shared by every test, so each case starts from a reset. TearDown then
    // updates KeyMap's modifier state so it matches the cleared keys.
    void SetUp() override { Keyboard::Reset(); }
    void TearDown() override {
        Keyboard::Reset();
        KeyMap::UpdateModifierState();
    }
};

TEST_P(KeyBlockDrive, RaisesTheExpectedEventsFrameByFrame) {
    const auto& c = GetParam();
    KeyMapFactory factory;
    factory.StartNewCreation();
    factory.AddKeyBlock("Block");
    // Actions are added in listed order, which decides firing among shortcuts of equal length.
    for (const auto& action : c.Actions) factory.AddKeyActionToLastBlock(action.Name, action.Method, action.Shortcuts);
    KeyBlock& block = factory.GetResult()->GetBlock("Block");
    EventLog log(block);
    for (std::size_t frame = 0; frame < c.Frames.size(); ++frame) {
        StepFrame(block, c.Frames[frame].Held);
        EXPECT_EQ(log.Take(), c.Frames[frame].Events) << "frame " << frame;
    }
}

// Ctrl+A hides A, even with an extra Shift held. Ctrl+A and Alt+A do not cover each other, so both
// fire. After Shift is released, Walk returns one frame after Sprint's release. A held Ctrl fires
// once, ignores RCtrl being added and A being pressed, and releases only when no Ctrl is down. For
// equal lengths, Ctrl+Q listed first hides LeftCtrl+Q, which it covers. With LeftCtrl+Q listed
// first, both fire, since LeftCtrl+Q does not cover Ctrl+Q.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyBlockDrive,
    ::testing::Values(
        DriveCase{"LongestShortcutHidesShorterOnes",
                  {{"X", Press, {Shortcut(M::Ctrl, K::A)}}, {"Y", Press, {Shortcut(0, K::A)}}},
                  {{{K::A}, "Y+"}, {{K::A}, ""}, {{}, ""}, {{K::LCTRL}, ""}, {{K::LCTRL, K::A}, "X+"}, {{}, ""},
                   {{K::RCTRL, K::LSHIFT}, ""}, {{K::RCTRL, K::LSHIFT, K::A}, "X+"}}},
        DriveCase{"ExtraModifierDoesNotStopAShorterShortcut",
                  {{"Y", Press, {Shortcut(0, K::A)}}, {"Z", Press, {Shortcut(M::Shift, K::B)}}},
                  {{{K::LSHIFT}, ""}, {{K::LSHIFT, K::A}, "Y+"}, {{K::LSHIFT, K::B}, "Z+"}, {{K::B}, ""}}},
        DriveCase{"UncoveredShortcutOfTheSameKeyFiresToo",
                  {{"X", Press, {Shortcut(M::Ctrl, K::A)}}, {"Z", Press, {Shortcut(M::Alt, K::A)}}},
                  {{{K::LCTRL, K::LALT}, ""}, {{K::LCTRL, K::LALT, K::A}, "X+ Z+"}, {{}, ""}, {{K::LALT, K::A}, "Z+"}}},
        DriveCase{"HeldActionFiresEachFrameAndReleasesOnce",
                  {{"Run", Down, {Shortcut(0, K::SPACE)}}},
                  {{{K::SPACE}, "Run+"}, {{K::SPACE}, "Run+"}, {{K::SPACE}, "Run+"}, {{}, "Run-"}, {{}, ""}}},
        DriveCase{"LongerHeldShortcutHidesTheShorterUntilReleased",
                  {{"Walk", Down, {Shortcut(0, K::SPACE)}}, {"Sprint", Down, {Shortcut(M::Shift, K::SPACE)}}},
                  {{{K::SPACE}, "Walk+"}, {{K::SPACE, K::LSHIFT}, "Sprint+"}, {{K::SPACE}, "Sprint-"},
                   {{K::SPACE}, "Walk+"}, {{}, "Walk-"}}},
        DriveCase{"ModifierOnlyPressFiresOnceAndReleasesWhenAllAreUp",
                  {{"Ctrl", Press, {Shortcut(M::Ctrl, K::UNKNOWN)}}},
                  {{{K::LCTRL}, "Ctrl+"}, {{K::LCTRL}, ""}, {{K::LCTRL, K::RCTRL}, ""}, {{K::RCTRL}, ""},
                   {{}, "Ctrl-"}, {{}, ""}, {{K::RCTRL}, "Ctrl+"}, {{K::RCTRL, K::A}, ""}, {{}, "Ctrl-"}}},
        DriveCase{"SideSpecificModifierNeedsThatSide",
                  {{"Left", Press, {Shortcut(M::LeftShift, K::F)}}},
                  {{{K::RSHIFT, K::F}, ""}, {{}, ""}, {{K::LSHIFT, K::F}, "Left+"}}},
        DriveCase{"EqualLengthsKeepActionOrderEitherSideFirst",
                  {{"Either", Press, {Shortcut(M::Ctrl, K::Q)}}, {"LeftOnly", Press, {Shortcut(M::LeftCtrl, K::Q)}}},
                  {{{K::LCTRL, K::Q}, "Either+"}, {{}, ""}, {{K::RCTRL, K::Q}, "Either+"}}},
        DriveCase{"EqualLengthsKeepActionOrderLeftFirst",
                  {{"LeftOnly", Press, {Shortcut(M::LeftCtrl, K::Q)}}, {"Either", Press, {Shortcut(M::Ctrl, K::Q)}}},
                  {{{K::LCTRL, K::Q}, "LeftOnly+ Either+"}, {{}, ""}, {{K::RCTRL, K::Q}, "Either+"}}}),
    [](const auto& info) { return info.param.Name; });

// Groups follow one key, longest shortcut first. Alt+A gets its own group because it neither
// covers nor is covered by the A group. Modifier-only shortcuts are never covered, so ctrl+shift
// and ctrl each stand alone.
TEST(KeyBlockCheckOrder, GroupsByKeyLongestFirstAndSplitsUncoveredShortcuts) {
    KeyMapFactory factory;
    factory.StartNewCreation();
    factory.AddKeyBlock("B");
    factory.AddKeyActionToLastBlock("A", Press, {Shortcut(0, K::A)});
    factory.AddKeyActionToLastBlock("CtrlA", Press, {Shortcut(M::Ctrl, K::A)});
    factory.AddKeyActionToLastBlock("Mods", Press, {Shortcut(M::Ctrl, K::UNKNOWN), Shortcut(M::Ctrl | M::Shift, K::UNKNOWN)});
    factory.AddKeyActionToLastBlock("AltA", Press, {Shortcut(M::Alt, K::A)});
    factory.AddKeyActionToLastBlock("CtrlShiftA", Press, {Shortcut(M::Ctrl | M::Shift, K::A)});
    KeyBlock& block = factory.GetResult()->GetBlock("B");
    // Adding actions marks the block Dirty. Update rebuilds the order and clears the flag, and
    // removing a shortcut sets it again.
    EXPECT_TRUE(block.Dirty);
    Keyboard::Reset();
    block.Update();
    EXPECT_FALSE(block.Dirty);

    std::vector<std::vector<std::string>> order;
    for (const auto& group : block.CheckOrderList()) {
        order.emplace_back();
        for (const KeyShortcut* shortcut : group) order.back().push_back(shortcut->ToString());
    }
    EXPECT_EQ(order, (std::vector<std::vector<std::string>>{
                         {"ctrl+shift+A", "ctrl+A", "A"}, {"ctrl+shift"}, {"alt+A"}, {"ctrl"}}));

    block.GetAction("A").RemoveShortcut(Shortcut(0, K::A));
    EXPECT_TRUE(block.Dirty);
}

// Reset clears Latched and State and drops the Pressed handlers. That is why holding Shift again
// afterwards still leaves the count at 1.
TEST(KeyActionEvents, ResetForgetsStatesAndHandlers) {
    KeyMapFactory factory;
    factory.StartNewCreation();
    factory.AddKeyBlock("B");
    factory.AddKeyActionToLastBlock("Mods", Press, {Shortcut(M::Shift, K::UNKNOWN)});
    KeyBlock& block = factory.GetResult()->GetBlock("B");
    int pressed = 0;
    block.GetAction("Mods").Pressed.Subscribe([&] { ++pressed; });
    Keyboard::Reset();
    StepFrame(block, {K::LSHIFT});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(block.GetAction("Mods").KeyShortcuts()[0]->Latched);
    block.Reset();
    const KeyShortcut& shortcut = *block.GetAction("Mods").KeyShortcuts()[0];
    EXPECT_FALSE(shortcut.Latched);
    EXPECT_EQ(shortcut.State, 0);
    StepFrame(block, {K::LSHIFT});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(block.GetAction("Mods").Pressed.Count(), 0u);
    Keyboard::Reset();
    KeyMap::UpdateModifierState();
}

// Modifiers come out in one fixed order, whatever order the flags were combined in. Side-specific
// ones get l- or r- prefixes.
TEST(KeyShortcutText, NamesModifiersInBitOrderThenTheKey) {
    EXPECT_EQ(Shortcut(M::Shift | M::Ctrl, K::A).ToString(), "ctrl+shift+A");
    EXPECT_EQ(Shortcut(M::LeftAlt, K::UNKNOWN).ToString(), "l-alt");
    EXPECT_EQ(Shortcut(M::RightShift | M::LeftCtrl | M::Win, K::SPACE).ToString(), "l-ctrl+r-shift+win+space");
    EXPECT_EQ(Shortcut(0, K::F1).ToString(), "F1");
}

// Length counts the key, plus one per modifier kind. Left, right and either-side of one kind count
// once, so LeftCtrl|RightCtrl|Ctrl with A is 2. UNKNOWN adds nothing, so Alt alone is 1.
TEST(KeyShortcutLength, CountsTheKeyAndEachModifierGroup) {
    EXPECT_EQ(Shortcut(0, K::A).Length(), 1);
    EXPECT_EQ(Shortcut(M::Ctrl | M::Shift, K::A).Length(), 3);
    EXPECT_EQ(Shortcut(M::LeftCtrl | M::RightShift, K::A).Length(), 3);
    EXPECT_EQ(Shortcut(M::LeftCtrl | M::RightCtrl | M::Ctrl, K::A).Length(), 2);
    EXPECT_EQ(Shortcut(M::Alt, K::UNKNOWN).Length(), 1);
}

// A shortcut is covered by one on the same key whose modifiers include its own. An either-side
// modifier covers a side-specific one, but not the reverse. A modifier-only shortcut is not
// covered even by an identical one.
TEST(KeyShortcutCoverage, EitherSideImpliesBothSides) {
    EXPECT_TRUE(Shortcut(0, K::A).IsCoveredBy(Shortcut(M::Ctrl, K::A)));
    EXPECT_TRUE(Shortcut(M::LeftCtrl, K::A).IsCoveredBy(Shortcut(M::Ctrl | M::Shift, K::A)));
    EXPECT_TRUE(Shortcut(M::Ctrl, K::A).IsCoveredBy(Shortcut(M::Ctrl, K::A)));
    EXPECT_FALSE(Shortcut(M::Ctrl, K::A).IsCoveredBy(Shortcut(M::LeftCtrl, K::A)));
    EXPECT_FALSE(Shortcut(M::Alt, K::A).IsCoveredBy(Shortcut(M::Ctrl, K::A)));
    EXPECT_FALSE(Shortcut(0, K::A).IsCoveredBy(Shortcut(0, K::B)));
    EXPECT_FALSE(Shortcut(M::Ctrl, K::UNKNOWN).IsCoveredBy(Shortcut(M::Ctrl, K::UNKNOWN)));
}

// Equality ignores OnlyModifiers and PressCheckMethod.
TEST(KeyShortcutEquality, ComparesFlagsAndKeyOnly) {
    KeyShortcut a = Shortcut(M::Ctrl, K::A);
    KeyShortcut b = a;
    b.OnlyModifiers = true;
    b.PressCheckMethod = Down;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Shortcut(M::LeftCtrl, K::A));
    EXPECT_NE(a, Shortcut(M::Ctrl, K::B));
}

}  // namespace
}  // namespace wembric::testing
