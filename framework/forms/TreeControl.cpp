#include "framework/forms/TreeControl.h"

#include "framework/forms/AudioFormTexts.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/input/Keyboard.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

// A node marked expanded without children is not descended into.
bool HasVisibleChildren(const TreeNode& node) { return node.Expanded && !node.Children.empty(); }

}  // namespace

TreeControl::TreeControl() : Root(std::make_shared<TreeNode>("ROOT")) {}

void TreeControl::Update(float) {
    if (ResolvePending) {
        CurrentNode = NodeAt(CurrentPath);
        ResolvePending = false;
    }
    if (Keyboard::IsKeyPressed(WbKeys::UP)) MoveUp();
    if (Keyboard::IsKeyPressed(WbKeys::DOWN)) MoveDown();
    if (Keyboard::IsKeyPressed(WbKeys::LEFT)) CollapseOrParent();
    if (Keyboard::IsKeyPressed(WbKeys::RIGHT)) ExpandOrChild();
    if (Keyboard::IsKeyPressed(WbKeys::HOME)) MoveFirst();
    if (Keyboard::IsKeyPressed(WbKeys::END)) MoveLast();
}

TreeNode* TreeControl::NodeAt(const TreeAdress& address) const {
    TreeAdress start = address;
    start.Position = -1;
    return Root->GetNode(start);
}

void TreeControl::DescendToLastVisible(TreeAdress& address, TreeNode*& node) const {
    while (node != nullptr && HasVisibleChildren(*node)) {
        address.Indexes.push_back(static_cast<int32_t>(node->Children.size()) - 1);
        node = NodeAt(address);
    }
}

TreeNode* TreeControl::Current() const { return ResolvePending ? NodeAt(CurrentPath) : CurrentNode; }

void TreeControl::MoveUp() {
    if (Empty() || CurrentPath.Indexes.empty() || CurrentPath.Indexes == std::vector<int32_t>{0}) return;
    TreeAdress address = CurrentPath;
    bool levelChanged = false;
    if (--address.Indexes.back() < 0) {
        address.Indexes.pop_back();
        levelChanged = true;
    }
    TreeNode* node = NodeAt(address);
    if (!levelChanged) {
        size_t depth = address.Indexes.size();
        DescendToLastVisible(address, node);
        levelChanged = address.Indexes.size() != depth;
    }
    if (node != nullptr) Announce(address, node, levelChanged);
}

void TreeControl::MoveDown() {
    TreeNode* current = Current();
    if (Empty() || current == nullptr) return;
    TreeAdress address = CurrentPath;
    if (current->Expanded) {
        if (current->Children.empty()) return;
        address.Indexes.push_back(0);
        Announce(address, NodeAt(address), true);
        return;
    }
    bool levelChanged = false;
    while (!address.Indexes.empty()) {
        ++address.Indexes.back();
        if (TreeNode* node = NodeAt(address)) {
            Announce(address, node, levelChanged);
            return;
        }
        address.Indexes.pop_back();
        levelChanged = true;
    }
}

void TreeControl::CollapseOrParent() {
    TreeNode* current = Current();
    if (Empty() || current == nullptr) return;
    if (current->Expanded) {
        current->Expanded = false;
        Speech::Speak(AudioFormTexts::Get("TreeControlCollapsed"));
        return;
    }
    if (Depth() <= 1) return;
    TreeAdress address = CurrentPath;
    address.Indexes.pop_back();
    if (TreeNode* parent = NodeAt(address)) Announce(address, parent, true);
}

void TreeControl::ExpandOrChild() {
    TreeNode* current = Current();
    if (Empty() || current == nullptr || current->Children.empty()) return;
    if (!current->Expanded) {
        current->Expanded = true;
        Speech::Speak(AudioFormTexts::Get("TreeControlExpanded"));
        return;
    }
    TreeAdress address = CurrentPath;
    address.Indexes.push_back(0);
    Announce(address, NodeAt(address), true);
}

void TreeControl::MoveFirst() {
    if (Empty() || CurrentPath.Indexes == std::vector<int32_t>{0}) return;
    TreeAdress address{{0}, -1};
    Announce(address, NodeAt(address), Depth() != 1);
}

void TreeControl::MoveLast() {
    if (Empty()) return;
    TreeAdress address{{static_cast<int32_t>(Root->Children.size()) - 1}, -1};
    TreeNode* node = NodeAt(address);
    DescendToLastVisible(address, node);
    if (address == CurrentPath || node == nullptr) return;
    Announce(address, node, address.Indexes.size() != CurrentPath.Indexes.size());
}

void TreeControl::Announce(const TreeAdress& address, TreeNode* node, bool levelChanged) {
    CurrentPath = address;
    CurrentPath.Position = -1;
    CurrentNode = node;
    ResolvePending = false;
    PlayMoveSound();
    FocuseChanged.Invoke(this, FocuseChangedEventArgs{node, CurrentPath});
    Speech::Speak(NodeText(levelChanged));
}

void TreeControl::PlayMoveSound() {
    if (const AudioFormTheme* theme = Theme()) PlaySound(theme->TreeIndexChangeSound(Name, UseDefaultTheme));
}

std::string TreeControl::NodeText(bool levelChanged) const {
    TreeNode* node = Current();
    if (node == nullptr || CurrentPath.Indexes.empty()) return {};
    std::string text;
    if (levelChanged) text = AudioFormTexts::Fill(AudioFormTexts::Get("TreeControlLevel"), std::to_string(Depth())) + " ";
    text += node->Text + " ";
    if (!node->Children.empty()) {
        text += AudioFormTexts::Get(node->Expanded ? "TreeControlExpanded" : "TreeControlCollapsed") + " ";
    }
    TreeAdress parentAddress = CurrentPath;
    parentAddress.Indexes.pop_back();
    TreeNode* parent = NodeAt(parentAddress);
    int32_t siblings = parent == nullptr ? 0 : static_cast<int32_t>(parent->Children.size());
    return text + AudioFormTexts::ItemsCount(CurrentPath.Indexes.back() + 1, siblings);
}

std::string TreeControl::Description() const {
    std::string text = Text() + " " + AudioFormTexts::Get("TreeControlName");
    if (Empty()) return text;
    return text + ". " + NodeText(false) + " " +
           AudioFormTexts::Fill(AudioFormTexts::Get("TreeControlLevel"), std::to_string(Depth()));
}

}  // namespace wembric
