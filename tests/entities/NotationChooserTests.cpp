/*
 * Tests the list control for choosing a number notation, which NumberNotation builds from its
 * registered notations and the display names in a loaded language pack. SetUp resets the notation
 * registry, adds the default notations and loads a pack with a name for the empty entry and for
 * each notation. TearDown resets the registry again, so no other test sees the choices made here.
 * Show puts a list in a form on the screen stack, so key taps move the selection, set the current
 * notation and report the chosen index to the callback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/notation/NumberNotation.h"
#include "framework/forms/AudioForm.h"
#include "framework/forms/ListControl.h"

namespace wembric::testing {
namespace {

// Language pack text that maps each notation's name key to the display name the tests expect in
// list items.
const char* Names = R"({"NumberNotationsEmpty": "No notation", "NumberNotationsStandard": "Standard",)"
                    R"( "NumberNotationsLetter": "Letters", "NumberNotationsScientific": "Scientific",)"
                    R"( "NumberNotationsEngineering": "Engineering"})";

class NotationChooserTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        NumberNotation::Reset();
        // Resetting before adding the defaults leaves the registry with exactly the default set,
        // even if an earlier test left entries behind.
        NumberNotation::AddDefaultNotations();
        LoadLanguage(Names);
    }
    void TearDown() override {
        NumberNotation::Reset();
        EntityTest::TearDown();
    }
    // A form holding the list, pushed, its push speech forgotten.
    void Show(const std::shared_ptr<ListControl>& list) {
        auto form = std::make_shared<AudioForm>();
        form->Controls.Add(list);
        TheGame->Screens.Push(form);
        // Drops the form's push announcement, so later texts come only from key taps.
        TakeTexts();
    }

    // Notation indices passed to the change callback, in order.
    std::vector<int> Chosen;
};

// Each item's display text, in list order.
std::vector<std::string> ItemTexts(const ListControl& list) {
    std::vector<std::string> texts;
    for (const auto& item : list.Items) texts.push_back(item.ToString());
    return texts;
}

TEST_F(NotationChooserTest, RepresentationsAreTheNotationsInOrderAfterTheOptionalEmptyEntry) {
    auto withEmpty = NumberNotation::GetNotationSelectionRepresentations(true);
    ASSERT_EQ(withEmpty.size(), 5u);
    EXPECT_EQ(withEmpty[0].Name, "No notation");
    EXPECT_EQ(withEmpty[0].Index, -1);
    EXPECT_EQ(withEmpty[2].ToString(), "Letters");
    // With the empty entry, index -1 comes first and notation i sits at position i + 1, so
    // position 2 is notation 1, Letters.
    EXPECT_EQ(withEmpty[2].Index, 1);
    auto withoutEmpty = NumberNotation::GetNotationSelectionRepresentations(false);
    ASSERT_EQ(withoutEmpty.size(), 4u);
    // Without the empty entry, each position equals its notation index.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(withoutEmpty[i].Index, i);
    EXPECT_EQ(withoutEmpty[3].Name, "Engineering");
}

TEST_F(NotationChooserTest, WithTheEmptyEntryAndNoNotationTheListStartsOnItAndAppliesEveryChoice) {
    // The callback receives the notation index, not the list position.
    auto list = NumberNotation::GetNotationChangingListControl("Number notation", true,
                                                               [this](int index) { Chosen.push_back(index); },
                                                               WbKeys::N);
    EXPECT_EQ(list->Text(), "Number notation");
    // SpeakPosition is false, so the list announces the item text alone.
    EXPECT_FALSE(list->SpeakPosition);
    EXPECT_EQ(list->ShortcutKey, WbKeys::N);
    EXPECT_EQ(ItemTexts(*list),
              (std::vector<std::string>{"No notation", "Standard", "Letters", "Scientific", "Engineering"}));
    // After Reset no notation is set, so the list starts on the empty entry at position 0.
    EXPECT_EQ(list->SelectedIndex, 0);
    Show(list);
    Tap(WbKeys::DOWN);
    Tap(WbKeys::DOWN);
    // Two Downs select positions 1 and 2, which the callback receives as notation indices 0 and 1.
    EXPECT_EQ(Chosen, (std::vector<int>{0, 1}));
    EXPECT_EQ(NumberNotation::CurrentNotationIndex, 1);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Standard ", "Letters "})) << "no position spoken";
    // With Letters current, 15000 is over the threshold and gets the suffix a.
    EXPECT_EQ(NumberNotation::Format(15000, 0), "15a");
    Tap(WbKeys::HOME);
    EXPECT_EQ(Chosen.back(), -1);
    EXPECT_EQ(NumberNotation::CurrentNotationIndex, -1);
    // Home goes back to the empty entry, whose index -1 clears the notation, so Format writes the
    // plain number.
    EXPECT_EQ(NumberNotation::Format(15000, 0), "15000");
}

// The list position expected for a given current notation, with or without the empty entry.
struct StartCase {
    bool IncludeEmpty;
    int Current;
    int ExpectedIndex;
};

TEST_F(NotationChooserTest, TheListStartsOnTheCurrentNotation) {
    // With the empty entry the position is the current index plus one; without it, an unset
    // notation (-1) starts on position 0.
    const StartCase cases[] = {
        {true, -1, 0}, {true, 0, 1}, {true, 3, 4}, {false, -1, 0}, {false, 0, 0}, {false, 2, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.IncludeEmpty) + " " + std::to_string(test.Current));
        NumberNotation::SetNotation(test.Current);
        // A null callback is allowed.
        auto list = NumberNotation::GetNotationChangingListControl("Notation", test.IncludeEmpty, nullptr);
        EXPECT_EQ(list->SelectedIndex, test.ExpectedIndex);
    }
}

TEST_F(NotationChooserTest, WithoutACallbackAChoiceStillSetsTheNotation) {
    auto list = NumberNotation::GetNotationChangingListControl("Notation", false, nullptr);
    // With no shortcut argument, the key is UNKNOWN.
    EXPECT_EQ(list->ShortcutKey, WbKeys::UNKNOWN);
    Show(list);
    // End selects the last of the four notations, index 3, even with no callback.
    Tap(WbKeys::END);
    EXPECT_EQ(NumberNotation::CurrentNotationIndex, 3);
}

}  // namespace
}  // namespace wembric::testing
