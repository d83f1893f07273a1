/*
 * Drives a TreeControl on a themed AudioForm with arrow, Home and End keys, one frame per key. For
 * each key it checks what is spoken, which node is current, whether Tree.wav played and whether
 * FocuseChanged was raised. Further tests replace the nodes while a path is held, use an empty
 * tree, sort nodes, compare texts and resolve addresses. The fixture records each FocuseChanged as
 * the node text plus its address depth in Moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FormTestSupport.h"
#include "framework/forms/TextCompare.h"
#include "framework/forms/TreeControl.h"

namespace wembric::testing {
namespace {

class TreeControlTest : public FormTest {
protected:
    // Top level A (children A1, A2) and B, all collapsed, on a themed form.
    void SetUp() override {
        FormTest::SetUp();
        Form = std::make_shared<AudioForm>();
        Form->Theme = TestTheme();
        Tree = std::make_shared<TreeControl>();
        Tree->SetText("Keys");
        Tree->Root->AddChild("B");
        auto a = Tree->Root->AddChild("A");
        a->AddChild("A2");
        a->AddChild("A1");
        // Children are added out of order (B before A, A2 before A1), so the sorts are what put A
        // and A1 first.
        a->sortNodes();
        Tree->Root->sortNodes();
        // "A1 2" means node A1 at an address of two indexes.
        Tree->FocuseChanged.Subscribe([this](AudioFormControl*, const TreeControl::FocuseChangedEventArgs& e) {
            Moves.push_back(e.Node->Text + " " + std::to_string(e.Address.Indexes.size()));
        });
        Form->Controls.Add(Tree);
        // An empty first frame, so the tree starts on A with no key held.
        Press({});
        Form->Update(16);
    }

    std::shared_ptr<AudioForm> Form;
    std::shared_ptr<TreeControl> Tree;
    std::vector<std::string> Moves;
};

TEST_F(TreeControlTest, KeysWalkExpandAndCollapseTheVisibleNodes) {
    struct Step {
        WbKeys Key;
        std::string Spoken;  // "" for silence
        std::string Current;
        bool Moved;
    };
    // Visible order is A, then A1 and A2 once A is expanded, then B. "level N" is spoken only when
    // the depth differs from the last spoken node, for example END from A1 says "level 1 B".
    // Expanding or collapsing without a move speaks just the new state. Right on an expanded node
    // enters its first child, and Left on a child goes to its parent. Keys that lead nowhere, such
    // as Down on the last node or Left on a collapsed top-level node, are silent.
    const Step steps[] = {
        {WbKeys::DOWN, "B 2 of 2", "B", true},
        {WbKeys::DOWN, "", "B", false},
        {WbKeys::RIGHT, "", "B", false},
        {WbKeys::END, "", "B", false},
        {WbKeys::UP, "A collapsed 1 of 2", "A", true},
        {WbKeys::HOME, "", "A", false},
        {WbKeys::RIGHT, "expanded", "A", false},
        {WbKeys::DOWN, "level 2 A1 1 of 2", "A1", true},
        {WbKeys::END, "level 1 B 2 of 2", "B", true},
        {WbKeys::UP, "level 2 A2 2 of 2", "A2", true},
        {WbKeys::UP, "A1 1 of 2", "A1", true},
        {WbKeys::UP, "level 1 A expanded 1 of 2", "A", true},
        {WbKeys::RIGHT, "level 2 A1 1 of 2", "A1", true},
        {WbKeys::LEFT, "level 1 A expanded 1 of 2", "A", true},
        {WbKeys::LEFT, "collapsed", "A", false},
        {WbKeys::LEFT, "", "A", false},
        {WbKeys::END, "B 2 of 2", "B", true},
        {WbKeys::HOME, "A collapsed 1 of 2", "A", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Spoken + " / " + step.Current);
        // Drained before the key so each step sees only its own speech, sounds and moves.
        TakeSpoken();
        TakePlayed();
        Moves.clear();
        Press({step.Key});
        Form->Update(16);
        auto spoken = TakeSpoken();
        if (step.Spoken.empty()) {
            EXPECT_TRUE(spoken.empty());
        } else {
            EXPECT_EQ(spoken, (std::vector<SpokenText>{{step.Spoken, true}}));
        }
        ASSERT_NE(Tree->CurrentNode(), nullptr);
        EXPECT_EQ(Tree->CurrentNode()->Text, step.Current);
        // A move plays exactly one sound. Expanding, collapsing and blocked keys play none.
        EXPECT_EQ(TakePlayed().size(), step.Moved ? 1u : 0u);
        EXPECT_EQ(Moves.size(), step.Moved ? 1u : 0u);
        // Checked on its own because TreeAdress equality ignores Position.
        EXPECT_EQ(Tree->CurrentPath.Position, -1);
    }
    // The walk ends on a collapsed A, so the description gives the tree's name, then node, state,
    // place and level.
    EXPECT_EQ(Tree->Description(), "Keys tree. A collapsed 1 of 2 level 1");
}

TEST_F(TreeControlTest, MovesRaiseTheEventAndPlayTheThemeSound) {
    // The first Right only expands A. The second moves into A1, so only one move and one sound
    // result.
    Press({WbKeys::RIGHT});
    Form->Update(16);
    Press({WbKeys::RIGHT});
    Form->Update(16);
    EXPECT_EQ(Moves, (std::vector<std::string>{"A1 2"}));
    EXPECT_EQ(TakePlayed(), (std::vector<PlayedSound>{{"Tree.wav", 0}}));
    // Equality compares only the indexes, so the 7 is not actually checked here. What this asserts
    // is the path {0,0}.
    EXPECT_EQ(Tree->CurrentPath, (TreeAdress{{0, 0}, 7}));
    EXPECT_EQ(Tree->Description(), "Keys tree. A1 1 of 2 level 2");
}

TEST_F(TreeControlTest, AnEmptyTreeDoesNothing) {
    auto empty = std::make_shared<TreeControl>();
    Form->Controls.Add(empty);
    // Index 1 is the empty tree, added after Tree.
    Form->FocusControl(1);
    // Drops whatever focusing the empty tree spoke, so only the key responses are checked.
    TakeSpoken();
    for (WbKeys key : {WbKeys::UP, WbKeys::DOWN, WbKeys::LEFT, WbKeys::RIGHT, WbKeys::HOME, WbKeys::END}) {
        Press({key});
        Form->Update(16);
    }
    EXPECT_TRUE(TakeSpoken().empty());
    EXPECT_EQ(empty->CurrentNode(), nullptr);
}

TEST_F(TreeControlTest, NewChildrenAfterAMoveAreWalkedFromTheCurrentPath) {
    Press({WbKeys::RIGHT});
    Form->Update(16);
    Press({WbKeys::RIGHT});
    Form->Update(16);
    // {0,0} is the first child of the first top-level node, here A1.
    ASSERT_EQ(Tree->CurrentPath, (TreeAdress{{0, 0}, -1}));
    // The form's code replaces the whole content: the nodes walked so far are gone.
    Tree->Root->Children.clear();
    auto x = Tree->Root->AddChild("X");
    x->AddChild("X1");
    x->AddChild("X2");
    TakeSpoken();
    // The held path {0,0} now reaches X1, so Left goes to its parent X. Because X's depth differs
    // from the last spoken A1, the speech gets a "level 1" prefix.
    Press({WbKeys::LEFT});
    Form->Update(16);
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"level 1 X collapsed 1 of 1", true}}));
    EXPECT_EQ(Tree->Description(), "Keys tree. X collapsed 1 of 1 level 1");
}

TEST_F(TreeControlTest, AHandlerThatReplacesTheTreeDuringAMoveIsHeardFromTheNewTree) {
    // The handler replaces the nodes while the move to B is reported. Moves still shows B, but
    // speech comes from the new children, where path {1} reaches Q.
    Tree->FocuseChanged.Subscribe([this](AudioFormControl*, const TreeControl::FocuseChangedEventArgs&) {
        Tree->Root->Children.clear();
        Tree->Root->AddChild("P");
        Tree->Root->AddChild("Q");
    });
    Press({WbKeys::DOWN});
    Form->Update(16);
    EXPECT_EQ(Moves, (std::vector<std::string>{"B 1"}));
    EXPECT_EQ(TakeSpoken().back(), (SpokenText{"Q 2 of 2", true}));
}

TEST_F(TreeControlTest, ATreeWhosePathLeadsNowhereSpeaksJustItsNameAndItsKeysWaitForAWayBack) {
    Press({WbKeys::RIGHT});
    Form->Update(16);
    Press({WbKeys::RIGHT});
    Form->Update(16);
    // Y has no children, so the held path {0,0} reaches no node and the description drops to the
    // name alone.
    Tree->Root->Children.clear();
    Tree->Root->AddChild("Y");
    EXPECT_EQ(Tree->Description(), "Keys tree");
    TakeSpoken();
    Moves.clear();
    for (WbKeys key : {WbKeys::DOWN, WbKeys::LEFT, WbKeys::RIGHT}) {
        Press({key});
        Form->Update(16);
    }
    EXPECT_TRUE(TakeSpoken().empty());
    EXPECT_TRUE(Moves.empty());
    // Home finds a node again: the first top-level one.
    Press({WbKeys::HOME});
    Form->Update(16);
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"level 1 Y 1 of 1", true}}));
    EXPECT_EQ(Tree->Description(), "Keys tree. Y 1 of 1 level 1");
}

// After the sort, nodes with children come first (alpha and Delta, added at indexes 1 and 3). The
// rest follow in TextCompare order: the digit first, lower case before upper case of the same
// letter, and Cyrillic after Latin.
TEST(TreeNodeTest, SortPutsParentsFirstThenTextsInCultureOrder) {
    TreeNode root("ROOT");
    for (const char* text : {"Zeta", "alpha", "Beta", "Delta", "gamma", "beta", "10", "Ёж", "ель"}) root.AddChild(text);
    root.Children[1]->AddChild("child");
    root.Children[3]->AddChild("child");
    root.sortNodes();
    std::vector<std::string> order;
    for (const auto& child : root.Children) {
        order.push_back(child->Text);
        // Sorting keeps each child's Parent pointing at root.
        EXPECT_EQ(child->Parent, &root);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "Delta", "10", "beta", "Beta", "gamma", "Zeta", "Ёж", "ель"}));
}

TEST(TextCompareTest, OrdersByLetterThenAccentThenCase) {
    // Letters decide first ('a' < 'B'), then accents ('résumé' > 'resume'), then case ('b' < 'B').
    // Digits compare as text, so "Item 2" > "Item 10". A space sorts before letters, and č falls
    // between c and d.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"a", "B", -1},          {"b", "B", -1},         {"B", "b", 1},          {"abc", "abc", 0},
        {"e", "\u00E9", -1},     {"\u00E9", "f", -1},    {"r\u00E9sum\u00E9", "resume", 1},
        {"a b", "ab", -1},       {"Item 2", "Item 10", 1}, {"", "a", -1},        {"9", "a", -1},
        {"\u010Das", "cas", 1}, {"\u010Das", "dum", -1}, {"-x", "0", -1},       {"\u0401\u0436", "\u0435\u043B\u044C", -1},
    };
    for (auto [a, b, expected] : cases) {
        int order = TextCompare::Compare(a, b);
        // Only the sign of Compare is checked, mapped to -1, 0 or 1.
        EXPECT_EQ((order > 0) - (order < 0), expected) << a << " / " << b;
    }
}

// GetNode follows Indexes down from the node it is called on. With Position -1 every index is
// followed. With Position 0 the last index is left out, so {0,0} stops at A and {0} at the root
// itself. An index that is out of range gives nullptr.
TEST(TreeNodeTest, AddressesLeadToNodesOrNowhere) {
    TreeNode root("ROOT");
    auto a = root.AddChild("A");
    a->AddChild("A1");
    EXPECT_EQ(root.GetNode({{0, 0}, -1})->Text, "A1");
    EXPECT_EQ(root.GetNode({{0, 0}, 0})->Text, "A");
    EXPECT_EQ(a->GetNode({{0, 0}, 0})->Text, "A1");
    EXPECT_EQ(root.GetNode({{0}, 0}), &root);
    EXPECT_EQ(root.GetNode({{1}, -1}), nullptr);
    EXPECT_EQ(root.GetNode({{0, 3}, -1}), nullptr);
    // Equality compares the Indexes only; Position is ignored.
    EXPECT_TRUE((TreeAdress{{1, 2}, -1} == TreeAdress{{1, 2}, 4}));
    EXPECT_FALSE((TreeAdress{{1, 2}, -1} == TreeAdress{{1}, -1}));
}

}  // namespace
}  // namespace wembric::testing
