/*
 * Drives a MenuScreen one frame at a time by setting the keyboard state by hand, then checks what
 * the menu speaks, which sounds it plays, which item events it raises and where its index ends.
 * The fixture builds a three-item menu with named sounds on a default sound manager whose plain
 * plays are recorded, so each check compares ordered lists. Frame copies the current keys into the
 * previous state before setting new ones, so a key held across frames counts as pressed only in
 * its first frame unless it is also marked repeated. Screen-stack tests cover what opening,
 * returning to and closing the menu speak and play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/input/Keyboard.h"
#include "framework/menus/MenuScreen.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/RecordingScreenReader.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace wembric::testing {
namespace {

using K = WbKeys;

// A do-nothing screen. It is pushed over the menu so that popping it makes the menu the top screen
// again.
class Blank : public Screen {
public:
    void Update(float) override {}
};

class TitledMenu : public MenuScreen {
public:
    // Builds the title from the item count, so a test can tell this override apart from the title
    // given to SetTitle. With three items it returns "Built title 3".
    std::string Title() const override { return "Built title " + std::to_string(Items.size()); }
};

// A menu "Main menu" with Start, Options and Exit on an offline engine, the menu's sounds and
// speech recorded, and every item event logged.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Key state is static, so anything left by an earlier test is cleared before the menu sees
        // a frame.
        Keyboard::Reset();
        folder_.emplace("wembric-menus-");
        // Writes one file for each sound name the options below refer to, so every menu sound can
        // load.
        for (const char* name : {"move.wav", "activate.wav", "edge.wav", "open.wav", "close.wav"}) folder_->WriteSound(name);

        sounds_ = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
        // From here on, Played receives the name of each plain play on this manager, in order.
        RecordPlainPlays(*sounds_, Played);
        // Menus that are given no manager of their own pick up this one;
        // EmptySoundNamesPlayNothing checks that.
        MenuScreen::SetDefaultSoundManager(sounds_);

        // Every menu from MakeMenu shares this one options object, so a test that sets
        // SpeakCurrentItemOnOpen or ResetPositionOnClose on Options changes the fixture's menu
        // too.
        Options = std::make_shared<MenuScreenOptions>(
            MenuScreenOptions{"move.wav", "activate.wav", "edge.wav", "open.wav", "close.wav", false, false});
        Menu = MakeMenu<MenuScreen>();
    }

    // Tears down in reverse order: the menu first, then the default manager is cleared so later
    // tests don't inherit it, and the sound files last, once nothing can play them.
    void TearDown() override {
        Menu.reset();
        MenuScreen::SetDefaultSoundManager(nullptr);
        sounds_.reset();
        folder_.reset();
        Keyboard::Reset();
    }

    // A template, so subclasses such as TitledMenu get the same title, options and watched items.
    template <class T>
    std::shared_ptr<T> MakeMenu() {
        auto menu = std::make_shared<T>();
        menu->SetTitle("Main menu");
        menu->Options = Options;
        for (const char* text : {"Start", "Options", "Exit"}) Watch(menu->AddItem(text));
        return menu;
    }

    // Each event adds a line such as "Focused Options", so tests see the order of unfocus, focus
    // and click.
    void Watch(const std::shared_ptr<MenuItem>& item) {
        item->Focused.Subscribe([this](MenuItem* sender) { Events.push_back("Focused " + sender->Text); });
        item->Unfocused.Subscribe([this](MenuItem* sender) { Events.push_back("Unfocused " + sender->Text); });
        item->Clicked.Subscribe([this](MenuItem* sender) { Events.push_back("Clicked " + sender->Text); });
    }

    // One frame with these keys held; keys held last frame too are not pressed again unless repeated.
    void Frame(std::vector<K> held, std::vector<K> repeated = {}) {
        // Shifting the state before clearing is what makes the menu treat a key held in two frames
        // as held rather than freshly pressed.
        Keyboard::PreviousState = Keyboard::CurrentState;
        Keyboard::CurrentState.fill(false);
        Keyboard::RepeatedKeys.fill(false);
        for (K key : held) Keyboard::CurrentState[static_cast<std::size_t>(key)] = true;
        for (K key : repeated) Keyboard::RepeatedKeys[static_cast<std::size_t>(key)] = true;
        // Updates the menu directly, without a screen stack.
        Menu->Update(8);
    }

    // Cleared before each frame so an expectation covers only what that one step produced.
    void ClearRecords() {
        Speech.Clear();
        Played.clear();
        Events.clear();
    }

    RecordingSpeechScope Speech;
    std::vector<std::string> Played;
    std::vector<std::string> Events;
    std::shared_ptr<MenuScreenOptions> Options;
    std::shared_ptr<MenuScreen> Menu;

private:
    std::optional<OfflineSoundFolder> folder_;
    std::shared_ptr<SoundManager> sounds_;
};

using Spoken = std::vector<SpokenText>;
using Texts = std::vector<std::string>;

// One frame of a walk: the keys held and repeated, then the speech, sound names and events
// expected from it, and Index, the CurrentIndex after it.
struct FrameCase {
    std::vector<K> Held;
    std::vector<K> Repeated;
    Spoken Speech;
    Texts Sounds;
    Texts Events;
    int32_t Index;
};

// Start is set before the optional Prepare runs, so Prepare can change the items or the escape
// item underneath that index.
struct WalkCase {
    const char* Name;
    int32_t Start;
    std::function<void(MenuScreen&)> Prepare;
    std::vector<FrameCase> Frames;
};

class MenuWalk : public MenuTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MenuWalk, SpeaksAndSoundsFrameByFrame) {
    const auto& c = GetParam();
    // Assigning CurrentIndex directly raises no focus events, so the first frame's events come
    // only from its keys.
    Menu->CurrentIndex = c.Start;
    if (c.Prepare) c.Prepare(*Menu);
    for (std::size_t i = 0; i < c.Frames.size(); ++i) {
        const auto& f = c.Frames[i];
        ClearRecords();
        Frame(f.Held, f.Repeated);
        EXPECT_EQ(Speech.Spoken(), f.Speech) << "frame " << i;
        EXPECT_EQ(Played, f.Sounds) << "frame " << i;
        EXPECT_EQ(Events, f.Events) << "frame " << i;
        EXPECT_EQ(Menu->CurrentIndex, f.Index) << "frame " << i;
    }
}

// Item speech caused by moving is expected with the flag set to true. The item spoken after the
// title on open is expected with it set to false.
const SpokenText StartNow{"Start", true};
const SpokenText OptionsNow{"Options", true};
const SpokenText ExitNow{"Exit", true};

// In the holding case, frame two holds Down without a repeat and nothing happens. Frame three
// marks Down repeated and moves to Exit, and frame four, already on the last item, plays only the
// edge sound. Home and End speak and play a move even when they don't change the index, but raise
// no focus events. In the shrink case the start index is 2 with one item left: Down plays the edge
// and leaves the index at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuWalk,
    ::testing::Values(
        WalkCase{"DownOnTheLastItemPlaysTheEdgeOnly", 2, nullptr, {{{K::DOWN}, {}, {}, {"edge.wav"}, {}, 2}}},
        WalkCase{"UpOnTheFirstItemPlaysTheEdgeOnly", 0, nullptr, {{{K::UP}, {}, {}, {"edge.wav"}, {}, 0}}},
        WalkCase{"DownThenUpSpeaksAndMovesEachTime",
                 0,
                 nullptr,
                 {{{K::DOWN}, {}, {OptionsNow}, {"move.wav"}, {"Unfocused Start", "Focused Options"}, 1},
                  {{K::UP}, {}, {StartNow}, {"move.wav"}, {"Unfocused Options", "Focused Start"}, 0}}},
        WalkCase{"HoldingDownMovesOnPressAndOnEachRepeat",
                 0,
                 nullptr,
                 {{{K::DOWN}, {}, {OptionsNow}, {"move.wav"}, {"Unfocused Start", "Focused Options"}, 1},
                  {{K::DOWN}, {}, {}, {}, {}, 1},
                  {{K::DOWN}, {K::DOWN}, {ExitNow}, {"move.wav"}, {"Unfocused Options", "Focused Exit"}, 2},
                  {{K::DOWN}, {K::DOWN}, {}, {"edge.wav"}, {}, 2}}},
        WalkCase{"HomeOnTheFirstItemSpeaksItAgain", 0, nullptr, {{{K::HOME}, {}, {StartNow}, {"move.wav"}, {}, 0}}},
        WalkCase{"HomeAndEndJumpWithoutFocusEvents",
                 1,
                 nullptr,
                 {{{K::END}, {}, {ExitNow}, {"move.wav"}, {}, 2},
                  {{}, {}, {}, {}, {}, 2},
                  {{K::END}, {}, {ExitNow}, {"move.wav"}, {}, 2},
                  {{K::HOME}, {}, {StartNow}, {"move.wav"}, {}, 0}}},
        WalkCase{"ReturnActivatesTheCurrentItem", 1, nullptr, {{{K::RETURN}, {}, {}, {"activate.wav"}, {"Clicked Options"}, 1}}},
        WalkCase{"ReturnOnADisabledItemDoesNothing",
                 1,
                 [](MenuScreen& m) { m.Items[1]->Enabled = false; },
                 {{{K::RETURN}, {}, {}, {}, {}, 1}}},
        WalkCase{"ReturnOnAQuietItemRaisesClickedOnly",
                 0,
                 [](MenuScreen& m) { m.Items[0]->SuppressClickSound = true; },
                 {{{K::RETURN}, {}, {}, {}, {"Clicked Start"}, 0}}},
        WalkCase{"KeypadEnterDoesNothing", 0, nullptr, {{{K::KP_ENTER}, {}, {}, {}, {}, 0}}},
        WalkCase{"LettersDoNothing", 0, nullptr, {{{K::O}, {}, {}, {}, {}, 0}, {{K::E}, {}, {}, {}, {}, 0}}},
        WalkCase{"EscapeActivatesTheEscapeItem",
                 0,
                 [](MenuScreen& m) { m.EscapeItem = m.Items[2]; },
                 {{{K::ESCAPE}, {}, {}, {"activate.wav"}, {"Clicked Exit"}, 0}}},
        WalkCase{"EscapeWithoutAnEscapeItemDoesNothing", 0, nullptr, {{{K::ESCAPE}, {}, {}, {}, {}, 0}}},
        WalkCase{"EscapeOnADisabledEscapeItemDoesNothing",
                 0,
                 [](MenuScreen& m) {
                     m.EscapeItem = m.Items[2];
                     m.Items[2]->Enabled = false;
                 },
                 {{{K::ESCAPE}, {}, {}, {}, {}, 0}}},
        WalkCase{"EscapeOnAForeignItemDoesNothing",
                 0,
                 [](MenuScreen& m) { m.EscapeItem = std::make_shared<MenuItem>("Exit"); },
                 {{{K::ESCAPE}, {}, {}, {}, {}, 0}}},
        WalkCase{"ShrunkItemsKeepTheIndexInside",
                 2,
                 [](MenuScreen& m) { m.Items.resize(1); },
                 {{{K::DOWN}, {}, {}, {"edge.wav"}, {}, 0}, {{K::RETURN}, {}, {}, {"activate.wav"}, {"Clicked Start"}, 0}}},
        WalkCase{"AnEmptyMenuIgnoresEveryKey",
                 1,
                 [](MenuScreen& m) {
                     // The escape item is set before the items are cleared, so Escape finds an
                     // item that is no longer in the menu and does nothing.
                     m.EscapeItem = m.Items[0];
                     m.Items.clear();
                 },
                 {{{K::DOWN}, {}, {}, {}, {}, 1},
                  {{K::UP, K::HOME}, {}, {}, {}, {}, 1},
                  {{K::END, K::RETURN, K::ESCAPE}, {}, {}, {}, {}, 1}}}),
    [](const auto& info) { return info.param.Name; });

// Both keys fall in one frame. The test pins the index, sounds and events that result, and that
// nothing is spoken.
TEST_F(MenuTest, UpAndDownInOneFrameEndWhereTheyStarted) {
    Menu->CurrentIndex = 1;
    Frame({K::UP, K::DOWN});
    EXPECT_EQ(Menu->CurrentIndex, 1);
    EXPECT_EQ(Played, (Texts{"move.wav", "edge.wav"}));
    EXPECT_EQ(Events, (Texts{"Unfocused Options", "Focused Start"}));
    EXPECT_TRUE(Speech.Spoken().empty());
}

TEST_F(MenuTest, OpeningSpeaksTheTitleAndComingBackSpeaksItAgain) {
    ScreenStack stack;
    Options->SpeakCurrentItemOnOpen = true;
    Menu->CurrentIndex = 1;
    // Pushing the menu activates it: the title is spoken first, then the current item "Options"
    // with the flag false, and open.wav plays.
    stack.Push(Menu);
    EXPECT_EQ(Speech.Spoken(), (Spoken{{"Main menu", true}, {"Options", false}}));
    EXPECT_EQ(Played, (Texts{"open.wav"}));

    ClearRecords();
    stack.Push(std::make_shared<Blank>());
    // Popping Blank makes the menu the top screen again. It repeats the same title, item and open
    // sound as a first opening.
    stack.Pop();
    EXPECT_EQ(Speech.Spoken(), (Spoken{{"Main menu", true}, {"Options", false}}));
    EXPECT_EQ(Played, (Texts{"open.wav"}));

    ClearRecords();
    Options->SpeakCurrentItemOnOpen = false;
    // Popping the menu plays close.wav and keeps index 1, because ResetPositionOnClose is still
    // false.
    stack.Pop();
    EXPECT_EQ(Played, (Texts{"close.wav"}));
    EXPECT_EQ(Menu->CurrentIndex, 1);
    // With SpeakCurrentItemOnOpen now off, opening again speaks only the title.
    stack.Push(Menu);
    EXPECT_EQ(Speech.Spoken(), (Spoken{{"Main menu", true}}));
}

TEST_F(MenuTest, ClosingWithTheResetFlagStartsAgainAtTheFirstItem) {
    ScreenStack stack;
    // With this flag on, closing puts the index back to 0 even though it was 2.
    Options->ResetPositionOnClose = true;
    stack.Push(Menu);
    Menu->CurrentIndex = 2;
    ClearRecords();
    stack.Pop();
    EXPECT_EQ(Menu->CurrentIndex, 0);
    EXPECT_EQ(Played, (Texts{"close.wav"}));
}

TEST_F(MenuTest, ASubclassTitleIsSpoken) {
    auto menu = MakeMenu<TitledMenu>();
    // Calls the activation hook directly, without a stack, so only the speech can be checked.
    menu->OnActivated(true);
    EXPECT_EQ(Speech.Spoken(), (Spoken{{"Built title 3", true}}));
}

TEST_F(MenuTest, EmptyMenuSpeaksOnlyItsTitleWhenOpened) {
    Options->SpeakCurrentItemOnOpen = true;
    // With no items, opening speaks only the title even though the flag asks for the item too.
    // CurrentItem returns null.
    Menu->Items.clear();
    Menu->OnActivated(true);
    EXPECT_EQ(Speech.Spoken(), (Spoken{{"Main menu", true}}));
    EXPECT_EQ(Menu->CurrentItem(), nullptr);
}

TEST_F(MenuTest, ActivateItemChecksMembershipAndEnabled) {
    auto foreign = std::make_shared<MenuItem>("Start");
    // A different item with the same text is refused, and so is null. Membership is by item, not
    // by text.
    EXPECT_FALSE(Menu->ActivateItem(foreign));
    EXPECT_FALSE(Menu->ActivateItem(nullptr));
    Menu->Items[0]->Enabled = false;
    EXPECT_FALSE(Menu->ActivateItem(Menu->Items[0]));
    EXPECT_TRUE(Played.empty());
    // An item in the menu that is enabled plays activate.wav and raises Clicked, and ActivateItem
    // returns true.
    EXPECT_TRUE(Menu->ActivateItem(Menu->Items[2]));
    EXPECT_EQ(Played, (Texts{"activate.wav"}));
    EXPECT_EQ(Events, (Texts{"Clicked Exit"}));
}

TEST_F(MenuTest, AClickHandlerMayPopAndEmptyTheMenu) {
    ScreenStack stack;
    stack.Push(std::make_shared<Blank>());
    stack.Push(Menu);
    Menu->EscapeItem = Menu->Items[2];
    // A raw pointer is used because Menu is reset before the update, so the fixture no longer
    // holds the menu while its own handler pops it.
    MenuScreen* menu = Menu.get();
    Menu->EscapeItem->Clicked.Subscribe([menu, &stack](MenuItem*) {
        menu->Items.clear();
        stack.Pop();
    });
    ClearRecords();
    // Keys are set without Frame, because Frame updates through Menu, which is about to be reset.
    // Both Escape and Return are down.
    Keyboard::PreviousState.fill(false);
    Keyboard::CurrentState.fill(false);
    Keyboard::CurrentState[static_cast<std::size_t>(K::ESCAPE)] = true;
    Keyboard::CurrentState[static_cast<std::size_t>(K::RETURN)] = true;
    Menu.reset();
    // Updates the top screen, which is the menu. Escape clicks Exit, and the handler empties the
    // items and pops the menu during that update.
    stack.UpdateTop(8);
    // Only the one click is logged: once the handler has emptied the menu and popped it, Return
    // does nothing. The pop adds close.wav after activate.wav, and only Blank stays on the stack.
    EXPECT_EQ(Events, (Texts{"Clicked Exit"}));
    EXPECT_EQ(Played, (Texts{"activate.wav", "close.wav"}));
    EXPECT_EQ(stack.Count(), 1u);
}

TEST_F(MenuTest, AnItemHandlerThatEmptiesOrShrinksTheMenuLeavesItUsable) {
    struct Case {
        const char* Name;
        int32_t Start;
        // Which event of which item changes the items, and how many items it keeps.
        const char* Event;
        std::size_t Item;
        std::size_t Keep;
        std::vector<K> Keys;
        Texts Events;
        Spoken Speech;
        Texts Sounds;
    };
    const Case cases[] = {
        {"unfocused empties on down", 0, "Unfocused", 0, 0, {K::DOWN}, {"Unfocused Start"}, {}, {}},
        {"unfocused empties on up", 2, "Unfocused", 2, 0, {K::UP}, {"Unfocused Exit"}, {}, {}},
        {"unfocused empties before end", 0, "Unfocused", 0, 0, {K::DOWN, K::END}, {"Unfocused Start"}, {}, {}},
        {"unfocused empties on up and down", 1, "Unfocused", 1, 0, {K::UP, K::DOWN}, {"Unfocused Options"}, {}, {}},
        {"unfocused shrinks on down", 1, "Unfocused", 1, 1, {K::DOWN},
         {"Unfocused Options", "Focused Start"}, {{"Start", true}}, {"move.wav"}},
        {"focused empties on down", 0, "Focused", 1, 0, {K::DOWN},
         {"Unfocused Start", "Focused Options"}, {}, {"move.wav"}},
        {"clicked empties on enter", 1, "Clicked", 1, 0, {K::RETURN}, {"Clicked Options"}, {}, {"activate.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Menu = MakeMenu<MenuScreen>();
        Menu->CurrentIndex = c.Start;
        MenuScreen* menu = Menu.get();
        std::size_t keep = c.Keep;
        // min keeps resize from growing the list when the items already number Keep or fewer.
        auto shrink = [menu, keep](MenuItem*) { menu->Items.resize(std::min(keep, menu->Items.size())); };
        MenuItem& item = *Menu->Items[c.Item];
        std::string event = c.Event;
        (event == "Unfocused" ? item.Unfocused : event == "Focused" ? item.Focused : item.Clicked).Subscribe(shrink);
        ClearRecords();
        // Clears keys left from the previous case, so Frame's copy into the previous state makes
        // these keys fresh presses.
        Keyboard::CurrentState.fill(false);
        Frame(c.Keys);
        EXPECT_EQ(Events, c.Events);
        EXPECT_EQ(Speech.Spoken(), c.Speech);
        EXPECT_EQ(Played, c.Sounds);
        EXPECT_EQ(Menu->Items.size(), c.Keep);
        // Example "unfocused shrinks on down": starting on Options, Down unfocuses it and the
        // handler keeps only Start. The menu then focuses and speaks Start at index 0 instead of
        // stepping to index 2.
        EXPECT_EQ(Menu->CurrentIndex, 0) << "the index stays within the items";
        EXPECT_EQ(Menu->CurrentItem(), c.Keep == 0 ? nullptr : Menu->Items[0]);
        ClearRecords();
        // An empty frame releases every key, so the next frame presses them all anew on the shrunk
        // or empty menu.
        Frame({});
        Frame({K::DOWN, K::END, K::HOME, K::RETURN, K::ESCAPE});
        EXPECT_EQ(Menu->CurrentIndex, 0) << "later frames work on what is left";
    }
}

TEST_F(MenuTest, EmptySoundNamesPlayNothing) {
    // Built without MakeMenu, so it keeps the default options and the fixture's default manager,
    // as the next two checks show.
    auto menu = std::make_shared<MenuScreen>();
    menu->AddItem("Only");
    EXPECT_EQ(menu->Options, MenuScreenOptions::Default());
    EXPECT_EQ(menu->Sounds, MenuScreen::DefaultSoundManager());
    menu->OnActivated(true);
    // With one item, moving on leaves the index at 0. Like opening and closing, it records no
    // play.
    menu->MoveNext();
    menu->OnClosed(true);
    EXPECT_TRUE(Played.empty());
    EXPECT_EQ(menu->CurrentIndex, 0);
}

}  // namespace
}  // namespace wembric::testing
