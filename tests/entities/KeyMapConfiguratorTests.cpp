/*
 * Drives the key-map configurator and its add-shortcut form through real key taps on a stepped
 * game. Each test builds a map with the blocks "Map" (Explore) and "Session" (Walk, Throw, Jump),
 * loads a language pack naming them, pushes a do-nothing screen, then opens the configurator above
 * it with a closing callback that counts calls and notes the top screen. The helpers move the tree
 * to Throw, open the add form and focus its key catcher, forgetting speech and plays after each
 * step, so an assertion checks only the step under test. A last group checks that every interface
 * text exists in each listed language.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/configurator/KeyMapConfiguratorAddKeyShortcutForm.h"
#include "entities/configurator/KeyMapConfiguratorForm.h"
#include "entities/configurator/KeyMapConfiguratorInterface.h"
#include "entities/configurator/KeyMapConfiguratorKeyCatcherControl.h"
#include "framework/core/Culture.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/TreeControl.h"
#include "framework/keys/KeyMapFactory.h"
#include "framework/text/LanguagePack.h"

namespace wembric::testing {
namespace {

using Factory = KeyMapFactory;

// The spoken names of the blocks and actions. Open passes the form the prefixes
// "KeyConfigurationBlock" and "KeyConfigurationAction", and each block and action name of MakeMap
// has its prefixed key here; the last test adds an action without one and expects the constructor
// to throw.
const char* Texts = R"({"KeyConfigurationBlockMap": "Object map", "KeyConfigurationBlockSession": "Game session",)"
                    R"( "KeyConfigurationActionExplore": "Explore", "KeyConfigurationActionWalk": "Walk",)"
                    R"( "KeyConfigurationActionThrow": "Throw ball", "KeyConfigurationActionJump": "Jump"})";

// Win and shift are always unused; ctrl and alt default to unused. Throw's Shortcut(T, Any) is
// spoken "ctrl+T", the same text the add form's ctrl index 3 gives in the duplicate case below.
KeyShortcut Shortcut(WbKeys key, Factory::CtrlKeyDefinition ctrl = Factory::CtrlKeyDefinition::Unused,
                     Factory::AltKeyDefinition alt = Factory::AltKeyDefinition::Unused) {
    return Factory::CreateShortcut(alt, Factory::WinKeyDefinition::Unused, ctrl, Factory::ShiftKeyDefinition::Unused,
                                   key);
}

// Blocks and actions added out of their spoken order, so the tree's sorting shows.
std::shared_ptr<KeyMap> MakeMap() {
    Factory factory;
    factory.StartNewCreation();
    factory.AddKeyBlock("Map");
    factory.AddKeyActionToLastBlock("Explore", KeyPressCheckMethod::CheckPress, {Shortcut(WbKeys::E)});
    factory.AddKeyBlock("Session");
    factory.AddKeyActionToLastBlock("Walk", KeyPressCheckMethod::CheckDown, {Shortcut(WbKeys::LEFT)});
    factory.AddKeyActionToLastBlock("Throw", KeyPressCheckMethod::CheckPress,
                                    {Shortcut(WbKeys::A), Shortcut(WbKeys::T, Factory::CtrlKeyDefinition::Any)});
    // Jump gets no shortcuts, so the empty-list case has an action to land on.
    factory.AddKeyActionToLastBlock("Jump", KeyPressCheckMethod::CheckPress, {});
    // The add form edits this same map object (checked in the escape test), so a test reads added
    // shortcuts back through Action on Map.
    return factory.GetResult();
}

std::vector<std::string> ShortcutTexts(const KeyAction& action) {
    std::vector<std::string> texts;
    for (const auto& shortcut : action.KeyShortcuts()) texts.push_back(shortcut->ToString());
    return texts;
}

std::vector<std::string> ItemTexts(const ListControl& list) {
    std::vector<std::string> texts;
    for (const auto& item : list.Items) texts.push_back(item.ToString());
    return texts;
}

class KeyMapConfiguratorTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        // The pack is loaded before any Open, since the form's constructor looks up the spoken
        // names.
        LoadLanguage(Texts);
        // The screen underneath lets a test see what becomes the top once the configurator is
        // popped.
        TheGame->Screens.Push(Below);
    }
    std::shared_ptr<KeyMapConfiguratorForm> Open(bool showHints = false) {
        // The callback records the top screen at the moment it runs, which shows whether the form
        // was already popped.
        Form = std::make_shared<KeyMapConfiguratorForm>(DefaultOnlyTheme(), Map, "KeyConfigurationBlock",
                                                        "KeyConfigurationAction", showHints, [this] {
                                                            ++Saves;
                                                            TopWhenSaved = TheGame->Screens.Top();
                                                        });
        TheGame->Screens.Push(Form);
        return Form;
    }
    // The configurator on the action "Throw ball" (A and ctrl+T), with what was said forgotten.
    void OpenOnThrow() {
        Open();
        // The tree starts on "Game session", its first, sorted block; one Down reaches Jump and a
        // second reaches "Throw ball".
        Tap(WbKeys::DOWN);
        Tap(WbKeys::DOWN);
        TakeTexts();
    }
    // From the action the tree shows, Tab to Add and press it; the add form that opened.
    std::shared_ptr<KeyMapConfiguratorAddKeyShortcutForm> OpenAddForm() {
        while (Form->FocusedControl() != Form->AddShortcutButton) Tap(WbKeys::TAB);
        // Return presses Add, which pushes the add form; the cast fails, and the expectation below
        // reports it, if anything else ends up on top.
        Tap(WbKeys::RETURN);
        auto add = std::dynamic_pointer_cast<KeyMapConfiguratorAddKeyShortcutForm>(TheGame->Screens.Top());
        EXPECT_NE(add, nullptr);
        // The add form's title and focus speech, and its sounds, are forgotten so each test starts
        // clean.
        TakeTexts();
        TakePlayed();
        return add;
    }
    void FocusCatcher(KeyMapConfiguratorAddKeyShortcutForm& add) {
        while (add.FocusedControl() != add.KeyCatcher) Tap(WbKeys::TAB);
        TakeTexts();
    }
    // Looks up by the internal names ("Session", "Throw"), not the spoken ones.
    KeyAction& Action(const char* block, const char* action) { return Map->GetBlock(block).GetAction(action); }

    class PlainScreen : public Screen {
    public:
        // Does nothing per frame, so being under the configurator never changes what a test
        // observes.
        void Update(float) override {}
    };
    std::shared_ptr<PlainScreen> Below = std::make_shared<PlainScreen>();
    // Built per fixture; the table test replaces it before each case because an added shortcut
    // stays in the map.
    std::shared_ptr<KeyMap> Map = MakeMap();
    std::shared_ptr<KeyMapConfiguratorForm> Form;
    int Saves = 0;
    std::shared_ptr<Screen> TopWhenSaved;
};

TEST_F(KeyMapConfiguratorTest, TheTreeHoldsBlocksAndActionsSortedByTheirSpokenNames) {
    Open();
    const TreeNode& root = *Form->ActionsTree->Root;
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0]->Text, "Game session");
    EXPECT_EQ(root.Children[1]->Text, "Object map");
    std::vector<std::string> actions;
    for (const auto& child : root.Children[0]->Children) actions.push_back(child->Text);
    EXPECT_EQ(actions, (std::vector<std::string>{"Jump", "Throw ball", "Walk"}));
    EXPECT_TRUE(root.Children[0]->Expanded);
    EXPECT_TRUE(root.Children[1]->Expanded);
    // Each node's tag carries the internal name; a block node's tag has no action, an action
    // node's tag points into the live map.
    const auto* blockTag = std::any_cast<KeyMapConfiguratorForm::NodeTag>(&root.Children[0]->Tag);
    ASSERT_NE(blockTag, nullptr);
    EXPECT_EQ(blockTag->Name, "Session");
    EXPECT_EQ(blockTag->Action, nullptr);
    const auto* actionTag = std::any_cast<KeyMapConfiguratorForm::NodeTag>(&root.Children[0]->Children[1]->Tag);
    ASSERT_NE(actionTag, nullptr);
    EXPECT_EQ(actionTag->Name, "Throw");
    EXPECT_EQ(actionTag->Action, &Action("Session", "Throw"));

    std::vector<std::string> names;
    for (const auto& control : Form->Controls) names.push_back(control->Name);
    // The form's controls in this order: tree, shortcuts list, delete, add, close.
    EXPECT_EQ(names, (std::vector<std::string>{"KeyConfiguratorActions", "KeyConfiguratorShortcuts",
                                               "KeyConfiguratorDeleteShortcut", "KeyConfiguratorAddShortcut",
                                               "KeyConfiguratorClose"}));
    EXPECT_EQ(Form->CancelControl, Form->CloseButton);
    EXPECT_FALSE(Form->ShortcutsList->SpeakPosition);
}

TEST_F(KeyMapConfiguratorTest, PushSpeaksTheTitleAndOnABlockTabGoesStraightToClose) {
    Open();
    auto spoken = TakeSpoken();
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0], (SpokenText{"Key configurator.", true}));
    // Only the start is compared; the rest of the tree's announcement is not pinned.
    EXPECT_EQ(spoken[1].Text.rfind("Actions tree. Game session expanded 1 of 2", 0), 0u) << spoken[1].Text;
    // On a block node the list and both shortcut buttons are hidden, which is why the Tab below
    // skips straight to Close.
    EXPECT_TRUE(Form->ShortcutsList->Hidden);
    EXPECT_TRUE(Form->DeleteShortcutButton->Hidden);
    EXPECT_TRUE(Form->AddShortcutButton->Hidden);
    Tap(WbKeys::TAB);
    EXPECT_EQ(Form->FocusedControl(), Form->CloseButton);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Close button "});
}

TEST_F(KeyMapConfiguratorTest, AnActionWithoutShortcutsShowsTheEmptyListAndAddButNotDelete) {
    Open();
    Tap(WbKeys::DOWN);
    EXPECT_EQ(Form->CurrentTag()->Name, "Jump");
    EXPECT_FALSE(Form->ShortcutsList->Hidden);
    EXPECT_TRUE(Form->ShortcutsList->Items.empty());
    // With no shortcuts the list shows empty and Delete hides, while Add stays so a first shortcut
    // can be given.
    EXPECT_TRUE(Form->DeleteShortcutButton->Hidden);
    EXPECT_FALSE(Form->AddShortcutButton->Hidden);
    TakeTexts();
    Tap(WbKeys::TAB);
    Tap(WbKeys::TAB);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Shortcuts list.  ", "Add shortcut button "}));
}

TEST_F(KeyMapConfiguratorTest, MovingTheTreeShowsEachActionsShortcuts) {
    Open();
    Tap(WbKeys::DOWN);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(ItemTexts(*Form->ShortcutsList), (std::vector<std::string>{"A", "ctrl+T"}));
    EXPECT_FALSE(Form->DeleteShortcutButton->Hidden);
    // From "Throw ball" two Downs reach Walk and then the "Object map" block, whose node hides the
    // list; one more reaches Explore with E.
    Tap(WbKeys::DOWN);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(Form->CurrentTag()->Name, "Map");
    EXPECT_TRUE(Form->ShortcutsList->Hidden);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(ItemTexts(*Form->ShortcutsList), std::vector<std::string>{"E"});
    EXPECT_EQ(Form->ShortcutsList->SelectedIndex, 0);
}

TEST_F(KeyMapConfiguratorTest, DeletingRemovesTheSelectedShortcutAndKeepsTheFocusOnTheList) {
    OpenOnThrow();
    // Tab to the list (on A), Down to ctrl+T, Tab to Delete, Return deletes ctrl+T; the focus
    // returns to the list, which speaks its remaining item.
    Tap(WbKeys::TAB);
    Tap(WbKeys::DOWN);
    Tap(WbKeys::TAB);
    TakeTexts();
    Tap(WbKeys::RETURN);
    EXPECT_EQ(ShortcutTexts(Action("Session", "Throw")), std::vector<std::string>{"A"});
    EXPECT_EQ(ItemTexts(*Form->ShortcutsList), std::vector<std::string>{"A"});
    EXPECT_EQ(Form->FocusedControl(), Form->ShortcutsList);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Shortcuts list. A "});

    Tap(WbKeys::TAB);
    // Delete again, by Space, removes A; with the list empty Delete hides, so Tab from the list
    // goes to Add.
    Tap(WbKeys::SPACE);
    EXPECT_TRUE(Action("Session", "Throw").KeyShortcuts().empty());
    EXPECT_TRUE(Form->DeleteShortcutButton->Hidden) << "the last shortcut is gone";
    EXPECT_EQ(Form->FocusedControl(), Form->ShortcutsList);
    EXPECT_TRUE(Form->ShortcutsList->Items.empty());
    Tap(WbKeys::TAB);
    EXPECT_EQ(Form->FocusedControl(), Form->AddShortcutButton);
    // Deleting edits the map but the closing callback has not run.
    EXPECT_EQ(Saves, 0) << "nothing is stored before the form closes";
}

TEST_F(KeyMapConfiguratorTest, EnterOnTheShortcutsListDoesNothing) {
    OpenOnThrow();
    Tap(WbKeys::TAB);
    TakeTexts();
    TakePlayed();
    int clicks = 0;
    Form->ShortcutsList->Clicked.Subscribe([&](AudioFormControl*) { ++clicks; });
    // Return, Space and keypad Enter on the list neither click, play a sound nor speak, and leave
    // both shortcuts.
    for (WbKeys key : {WbKeys::RETURN, WbKeys::SPACE, WbKeys::KP_ENTER}) Tap(key);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_TRUE(TakeTexts().empty());
    EXPECT_EQ(ShortcutTexts(Action("Session", "Throw")).size(), 2u);
}

TEST_F(KeyMapConfiguratorTest, AddingThroughTheKeyCatcherTakesEscapeWithoutClosingTheForm) {
    OpenOnThrow();
    auto add = OpenAddForm();
    EXPECT_EQ(add->Factory.GetResult(), Map) << "the add form edits the map in place";
    EXPECT_EQ(add->BlockName, "Session");
    EXPECT_EQ(add->ActionName, "Throw");
    // The add form opens on the alt list; Down moves it from its first entry to Left, index 1.
    Tap(WbKeys::DOWN);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Left 2 of 4"});
    FocusCatcher(*add);
    EXPECT_EQ(add->KeyCatcher->Description(), "Press enter here to set the key.");

    // Return on the catcher starts catching and locks the focus so the next key is taken rather
    // than navigating.
    Tap(WbKeys::RETURN);
    EXPECT_TRUE(add->KeyCatcher->IsCatching);
    EXPECT_TRUE(add->KeyCatcher->LockFocus);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Press the key you want to add to the shortcut."});
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(add->KeyCatcher->Key, WbKeys::ESCAPE);
    EXPECT_FALSE(add->KeyCatcher->IsCatching);
    EXPECT_FALSE(add->KeyCatcher->LockFocus);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Key escape set."});
    // Two more frames let a leftover Escape reach the form, since a key acts only in the frame
    // after the next one.
    Frame();
    Frame();
    EXPECT_EQ(TheGame->Screens.Top(), add) << "the caught Escape did not cancel the form";
    EXPECT_EQ(add->KeyCatcher->Description(), "Key escape set. Press Enter to change or del to reset.");

    Tap(WbKeys::TAB);
    EXPECT_EQ(add->FocusedControl(), add->AddButton);
    TakeTexts();
    // With alt Left and the caught Escape, Add appends "l-alt+escape" to Throw and returns to the
    // configurator, which refreshes its list and keeps its tree on Throw.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TheGame->Screens.Top(), Form);
    auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Shortcut added.");
    EXPECT_EQ(texts[1], "Add shortcut button ") << "the configurator speaks its focused control again";
    EXPECT_EQ(ShortcutTexts(Action("Session", "Throw")), (std::vector<std::string>{"A", "ctrl+T", "l-alt+escape"}));
    EXPECT_EQ(ItemTexts(*Form->ShortcutsList), (std::vector<std::string>{"A", "ctrl+T", "l-alt+escape"}));
    EXPECT_EQ(Form->CurrentTag()->Name, "Throw") << "the tree focus did not move";
    EXPECT_EQ(Form->FocusedControl(), Form->AddShortcutButton);
}

TEST_F(KeyMapConfiguratorTest, TheCatcherTakesTabAndReturnAndWaitsThroughModifiers) {
    OpenOnThrow();
    auto add = OpenAddForm();
    FocusCatcher(*add);
    auto& catcher = *add->KeyCatcher;

    // Return starts catching; the Tab taken next becomes the key instead of moving the focus.
    Tap(WbKeys::RETURN);
    Tap(WbKeys::TAB);
    EXPECT_EQ(catcher.Key, WbKeys::TAB);
    EXPECT_EQ(add->FocusedControl(), add->KeyCatcher) << "the caught Tab did not move the focus";

    Tap(WbKeys::RETURN);
    // While catching, Return is caught like any key, so it sets the key rather than starting a new
    // catch.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(catcher.Key, WbKeys::RETURN);
    EXPECT_FALSE(catcher.IsCatching) << "the caught Return did not start catching again";
    TakeTexts();

    Tap(WbKeys::RETURN);
    // Shift held alone leaves the catcher waiting; the 5 pressed under it is the key taken.
    Down(WbKeys::LSHIFT);
    Frame();
    Frame();
    EXPECT_TRUE(catcher.IsCatching) << "a modifier alone is not a key";
    Tap(WbKeys::D5);
    Up(WbKeys::LSHIFT);
    Frame();
    EXPECT_EQ(catcher.Key, WbKeys::D5);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Press the key you want to add to the shortcut.", "Key 5 set."}));
}

TEST_F(KeyMapConfiguratorTest, AHeldCaughtKeyDoesNotActThroughItsRepeats) {
    OpenOnThrow();
    auto add = OpenAddForm();
    FocusCatcher(*add);
    Tap(WbKeys::RETURN);
    // A first press of Escape is caught; the three repeats that follow, two frames apart, must
    // neither cancel the add form nor change the key.
    Down(WbKeys::ESCAPE);
    for (int repeat = 0; repeat < 3; ++repeat) {
        Frame();
        Frame();
        Down(WbKeys::ESCAPE, true);
    }
    Frame();
    Frame();
    EXPECT_EQ(TheGame->Screens.Top(), add);
    EXPECT_EQ(add->KeyCatcher->Key, WbKeys::ESCAPE);
    Up(WbKeys::ESCAPE);
    Frame();
    // After the release a fresh press of Escape cancels the add form and adds nothing.
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(TheGame->Screens.Top(), Form) << "a new press of Escape cancels as usual";
    EXPECT_EQ(ShortcutTexts(Action("Session", "Throw")).size(), 2u);
}

TEST_F(KeyMapConfiguratorTest, DeleteResetsTheCaughtKeyAndSaysNothingWithoutOne) {
    OpenOnThrow();
    auto add = OpenAddForm();
    FocusCatcher(*add);
    // Delete with no key set changes nothing and says nothing; after B is caught, keypad Delete
    // resets it to UNKNOWN and speaks.
    Tap(WbKeys::DELETE);
    EXPECT_TRUE(TakeTexts().empty());
    Tap(WbKeys::RETURN);
    Tap(WbKeys::B);
    TakeTexts();
    Tap(WbKeys::KP_DELETE);
    EXPECT_EQ(add->KeyCatcher->Key, WbKeys::UNKNOWN);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Key reset"});
}

TEST_F(KeyMapConfiguratorTest, EnterOnAModifierListDoesNothing) {
    OpenOnThrow();
    auto add = OpenAddForm();
    int clicks = 0;
    add->AltModifierList->Clicked.Subscribe([&](AudioFormControl*) { ++clicks; });
    // The add form focuses its alt list first, so these keys land on it without a click.
    for (WbKeys key : {WbKeys::RETURN, WbKeys::SPACE, WbKeys::KP_ENTER}) Tap(key);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_TRUE(TakeTexts().empty());
    EXPECT_EQ(TheGame->Screens.Top(), add);
}

struct AddCase {
    std::string Description;
    // Indices into the add form's alt and ctrl lists: 0 chooses none, 1 left, 2 right, 3 any.
    int Alt, Ctrl;
    WbKeys Key;
    bool Added;
    std::string Text;  // the new shortcut's spoken form
};

TEST_F(KeyMapConfiguratorTest, AddRefusesWhatTheFactoryRefusesAndKeepsTheChoices) {
    // LEFT is refused because Walk in the same block uses it; ctrl index 3 with T repeats Throw's
    // ctrl+T; left alt alone is taken without a key.
    const AddCase cases[] = {
        {"nothing chosen", 0, 0, WbKeys::UNKNOWN, false, ""},
        {"a key the block already uses", 0, 0, WbKeys::LEFT, false, ""},
        {"a shortcut the action already has", 0, 3, WbKeys::T, false, ""},
        {"left alt alone", 1, 0, WbKeys::UNKNOWN, true, "l-alt"},
        {"right ctrl and a key", 0, 2, WbKeys::F2, true, "r-ctrl+F2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Description);
        Map = MakeMap();
        OpenOnThrow();
        auto add = OpenAddForm();
        // The choices are set directly on the controls, then Tab reaches Add, so only the Add
        // press is under test.
        add->AltModifierList->SelectedIndex = test.Alt;
        add->CtrlModifierList->SelectedIndex = test.Ctrl;
        add->KeyCatcher->Key = test.Key;
        while (add->FocusedControl() != add->AddButton) Tap(WbKeys::TAB);
        TakeTexts();
        Tap(WbKeys::RETURN);
        auto texts = TakeTexts();
        ASSERT_FALSE(texts.empty());
        auto shortcuts = ShortcutTexts(Action("Session", "Throw"));
        if (test.Added) {
            EXPECT_EQ(texts[0], "Shortcut added.");
            EXPECT_EQ(TheGame->Screens.Top(), Form);
            EXPECT_EQ(shortcuts, (std::vector<std::string>{"A", "ctrl+T", test.Text}));
        } else {
            EXPECT_EQ(texts, std::vector<std::string>{
                                 "Failed to add shortcut. You may be trying to add a duplicate to the configuration."});
            EXPECT_EQ(TheGame->Screens.Top(), add);
            EXPECT_EQ(add->AltModifierList->SelectedIndex, test.Alt);
            EXPECT_EQ(add->CtrlModifierList->SelectedIndex, test.Ctrl);
            EXPECT_EQ(add->KeyCatcher->Key, test.Key);
            EXPECT_EQ(shortcuts, (std::vector<std::string>{"A", "ctrl+T"}));
            // After a refusal the add form stays open with its choices kept, so Escape closes it
            // and leaves the configurator on top.
            Tap(WbKeys::ESCAPE);
        }
        // Walk keeps its shortcut in every case, added or refused.
        EXPECT_EQ(ShortcutTexts(Action("Session", "Walk")), std::vector<std::string>{"left"});
        // Pops this case's configurator so the next case opens above Below again.
        TheGame->Screens.Pop();
        TakeTexts();
    }
}

TEST_F(KeyMapConfiguratorTest, CancelLeavesTheMapAsItWas) {
    OpenOnThrow();
    auto add = OpenAddForm();
    add->AltModifierList->SelectedIndex = 1;
    add->KeyCatcher->Key = WbKeys::Q;
    while (add->FocusedControl() != add->CancelButton) Tap(WbKeys::TAB);
    // Cancel closes the add form after Left and Q were chosen, and Throw keeps only its two
    // shortcuts.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TheGame->Screens.Top(), Form);
    EXPECT_EQ(ShortcutTexts(Action("Session", "Throw")), (std::vector<std::string>{"A", "ctrl+T"}));
}

TEST_F(KeyMapConfiguratorTest, ClosingPopsTheFormThenRunsTheClosingCallback) {
    // Each pass opens a new configurator; on its block node Tab goes straight to Close, so Tab
    // then Return presses it.
    for (bool byEscape : {true, false}) {
        Saves = 0;
        Open();
        if (byEscape) {
            Tap(WbKeys::ESCAPE);
        } else {
            Tap(WbKeys::TAB);
            Tap(WbKeys::RETURN);
        }
        EXPECT_EQ(Saves, 1);
        // The callback finds Below on top, so the form is popped before the callback runs.
        EXPECT_EQ(TopWhenSaved, Below);
        EXPECT_EQ(TheGame->Screens.Top(), Below);
    }
}

TEST_F(KeyMapConfiguratorTest, TitlesFollowTheHintsOptionAndTheCulture) {
    Open(true);
    EXPECT_EQ(Form->Title().rfind("Key configurator. Use tab and shift+tab", 0), 0u);
    // Made directly with no theme, not pushed; its title and list entries are read again after the
    // culture changes, so they follow the current culture when read.
    KeyMapConfiguratorAddKeyShortcutForm add(nullptr, Map, "Session", "Throw", false);
    EXPECT_EQ(add.Title(), "Add shortcut.");
    Culture::SetCurrentUICulture("ru-RU");
    EXPECT_EQ(add.Title(), "Добавление сочетания клавиш.");
    EXPECT_EQ(add.AltModifierList->Items[3].ToString(), "Любая") << "entries follow the culture";
}

// Every listed name must exist in English and in each of the five cultures, differ from the
// English text, and have a "{0}" exactly when the English one does.
TEST(KeyMapConfiguratorInterfaceTexts, EveryTextIsTranslatedIntoEveryLanguage) {
    const char* names[] = {"ActionsTreeText", "AddButtonText", "AddKeyShortcutButtonText", "AddKeyShortcutError",
                           "AddKeyShortcutSuccess", "CancelButtonText", "CloseButtonText",
                           "DeleteKeyShortcutButtonText", "KeyCatcherControlCatching", "KeyCatcherControlKeyReset",
                           "KeyCatcherControlKeySet", "KeyCatcherControlName", "KeyCatcherControlNameChange",
                           "KeyConfigureTitle", "KeyConfigureTitleWithHint", "KeyShortcutAddTitle",
                           "KeyShortcutAddTitleWithHint", "ModifierListAlt", "ModifierListAny", "ModifierListCtrl",
                           "ModifierListLeft", "ModifierListRight", "ModifierListShift", "ModifierListUnused",
                           "ModifierListWin", "ShortcutsListText"};
    const auto& resources = KeyMapConfiguratorInterface::Resources();
    for (const char* name : names) {
        auto english = resources.Find(name, "en");
        ASSERT_TRUE(english.has_value()) << name;
        for (const char* culture : {"cs", "id", "ru", "sr", "tr"}) {
            auto text = resources.Find(name, culture);
            ASSERT_TRUE(text.has_value());
            EXPECT_NE(*text, *english) << name << " in " << culture;
            EXPECT_EQ(text->find("{0}") != std::string::npos, english->find("{0}") != std::string::npos)
                << name << " in " << culture;
        }
    }
    Culture::SetCurrentUICulture("tr");
    // Format fills "{0}" with the argument in the current culture; the culture is set back to
    // English afterwards.
    EXPECT_EQ(KeyMapConfiguratorInterface::Format("KeyCatcherControlKeySet", "sekme"), "sekme tuşu ayarlandı.");
    Culture::SetCurrentUICulture("en");
}

TEST_F(KeyMapConfiguratorTest, AnActionWithoutALanguageTextFailsTheConstructor) {
    Factory factory;
    // Editing the fixture's map adds "Zoom", which has no text in the pack, so building the form
    // over it throws.
    factory.StartEditing(Map);
    factory.AddKeyActionToBlock("Map", "Zoom", KeyPressCheckMethod::CheckPress, {});
    EXPECT_THROW(Open(), LanguagePackKeyNotFoundException);
}

}  // namespace
}  // namespace wembric::testing
