/*
 * Walks a tree by an address of child indexes from the invisible root, and resolves the node again
 * with NodeAt at every step. Each move builds a candidate address and resolves it. When a node is
 * found, Announce stores the address as CurrentPath, plays the sound, raises FocuseChanged and
 * speaks NodeText. Expanding and collapsing only flip the node's flag and speak its state. Each
 * move tracks whether it crossed levels, so the spoken text can start with the new level.
 */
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
    // Each key counts only on its first press, without repeat.
    if (Keyboard::IsKeyPressed(WbKeys::UP)) MoveUp();
    if (Keyboard::IsKeyPressed(WbKeys::DOWN)) MoveDown();
    if (Keyboard::IsKeyPressed(WbKeys::LEFT)) CollapseOrParent();
    if (Keyboard::IsKeyPressed(WbKeys::RIGHT)) ExpandOrChild();
    if (Keyboard::IsKeyPressed(WbKeys::HOME)) MoveFirst();
    if (Keyboard::IsKeyPressed(WbKeys::END)) MoveLast();
}

std::shared_ptr<TreeNode> TreeControl::NodeAt(const TreeAdress& address) const {
    std::shared_ptr<TreeNode> node = Root;
    // An empty address gives the root; an index outside the children gives null, as [5] does with
    // 3 top-level nodes.
    for (int32_t index : address.Indexes) {
        if (index < 0 || index >= static_cast<int32_t>(node->Children.size())) return nullptr;
        node = node->Children[static_cast<size_t>(index)];
    }
    return node;
}

std::shared_ptr<TreeNode> TreeControl::CurrentNode() const { return NodeAt(CurrentPath); }

void TreeControl::DescendToLastVisible(TreeAdress& address, std::shared_ptr<TreeNode>& node) const {
    while (node != nullptr && HasVisibleChildren(*node)) {
        // This always takes the last child: from [1] with 3 children the address becomes [1, 2],
        // and it goes on while that child is expanded too.
        address.Indexes.push_back(static_cast<int32_t>(node->Children.size()) - 1);
        node = NodeAt(address);
    }
}

void TreeControl::MoveUp() {
    if (Empty() || CurrentPath.Indexes.empty() || CurrentPath.Indexes == std::vector<int32_t>{0}) return;
    TreeAdress address = CurrentPath;
    bool levelChanged = false;
    // The first child steps up to its parent: [1, 0] becomes [1, -1], then [1], one level up.
    if (--address.Indexes.back() < 0) {
        address.Indexes.pop_back();
        levelChanged = true;
    }
    std::shared_ptr<TreeNode> node = NodeAt(address);
    if (!levelChanged) {
        size_t depth = address.Indexes.size();
        // An expanded previous sibling is passed by for its last visible descendant. From [2] with
        // [1] expanded, the move ends below [1], one or more levels deeper.
        DescendToLastVisible(address, node);
        levelChanged = address.Indexes.size() != depth;
    }
    if (node != nullptr) Announce(address, node, levelChanged);
}

void TreeControl::MoveDown() {
    std::shared_ptr<TreeNode> current = CurrentNode();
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
        // Tries the next sibling, then the next sibling of each ancestor in turn. From [1, 2], the
        // last of three, [1, 3] fails and [2] is taken one level up. When no ancestor has a next
        // sibling, the focus stays where it is.
        ++address.Indexes.back();
        if (std::shared_ptr<TreeNode> node = NodeAt(address)) {
            Announce(address, node, levelChanged);
            return;
        }
        address.Indexes.pop_back();
        levelChanged = true;
    }
}

void TreeControl::CollapseOrParent() {
    std::shared_ptr<TreeNode> current = CurrentNode();
    if (Empty() || current == nullptr) return;
    // An expanded node is collapsed first and the focus stays; only a collapsed node moves on to
    // its parent.
    if (current->Expanded) {
        current->Expanded = false;
        Speech::Speak(AudioFormTexts::Get("TreeControlCollapsed"));
        return;
    }
    // A top-level node has only the hidden root above it.
    if (Depth() <= 1) return;
    TreeAdress address = CurrentPath;
    address.Indexes.pop_back();
    if (std::shared_ptr<TreeNode> parent = NodeAt(address)) Announce(address, parent, true);
}

void TreeControl::ExpandOrChild() {
    std::shared_ptr<TreeNode> current = CurrentNode();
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
    // The level is spoken unless the current node was already at the top level.
    Announce(address, NodeAt(address), Depth() != 1);
}

void TreeControl::MoveLast() {
    if (Empty()) return;
    TreeAdress address{{static_cast<int32_t>(Root->Children.size()) - 1}, -1};
    std::shared_ptr<TreeNode> node = NodeAt(address);
    DescendToLastVisible(address, node);
    // Nothing happens when the last visible node is already the current one.
    if (address == CurrentPath || node == nullptr) return;
    Announce(address, node, address.Indexes.size() != CurrentPath.Indexes.size());
}

void TreeControl::Announce(const TreeAdress& address, const std::shared_ptr<TreeNode>& node, bool levelChanged) {
    // CurrentPath is set before the sound, event and speech, because NodeText reads the node and
    // the depth from it.
    CurrentPath = address;
    CurrentPath.Position = -1;
    PlayMoveSound();
    FocuseChanged.Invoke(this, FocuseChangedEventArgs{node, CurrentPath});
    Speech::Speak(NodeText(levelChanged));
}

void TreeControl::PlayMoveSound() {
    if (const AudioFormTheme* theme = Theme()) PlaySound(theme->TreeIndexChangeSound(Name, UseDefaultTheme));
}

std::string TreeControl::NodeText(bool levelChanged) const {
    std::shared_ptr<TreeNode> node = CurrentNode();
    if (node == nullptr || CurrentPath.Indexes.empty()) return {};
    std::string text;
    if (levelChanged) text = AudioFormTexts::Fill(AudioFormTexts::Get("TreeControlLevel"), std::to_string(Depth())) + " ";
    text += node->Text + " ";
    if (!node->Children.empty()) {
        text += AudioFormTexts::Get(node->Expanded ? "TreeControlExpanded" : "TreeControlCollapsed") + " ";
    }
    TreeAdress parentAddress = CurrentPath;
    parentAddress.Indexes.pop_back();
    std::shared_ptr<TreeNode> parent = NodeAt(parentAddress);
    // For [1, 2] under a parent with three children this gives ItemsCount(3, 3).
    int32_t siblings = parent == nullptr ? 0 : static_cast<int32_t>(parent->Children.size());
    return text + AudioFormTexts::ItemsCount(CurrentPath.Indexes.back() + 1, siblings);
}

std::string TreeControl::Description() const {
    std::string text = Text() + " " + AudioFormTexts::Get("TreeControlName");
    if (Empty() || CurrentNode() == nullptr) return text;
    return text + ". " + NodeText(false) + " " +
           AudioFormTexts::Fill(AudioFormTexts::Get("TreeControlLevel"), std::to_string(Depth()));
}

}  // namespace wembric
