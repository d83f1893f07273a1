/*
 * Builds and reorders a tree of shared nodes. AddChild creates each child and points its raw
 * Parent back at the node that holds it. GetNode walks an address's child indexes downward from
 * this node. sortNodes reorders one level of children only.
 */
#include "framework/forms/TreeNode.h"

#include <algorithm>

#include "framework/forms/TextCompare.h"

namespace wembric {

std::shared_ptr<TreeNode> TreeNode::AddChild(std::string text, std::any tag) {
    auto child = std::make_shared<TreeNode>(std::move(text), std::move(tag));
    child->Parent = this;
    Children.push_back(child);
    return child;
}

TreeNode* TreeNode::GetNode(TreeAdress address) {
    TreeNode* node = this;
    // The walk starts at the index after Position, and the address is a copy, so the caller's
    // Position is not advanced. With Position -1 and Indexes {2, 0}, it goes to child 2 and then
    // to that child's child 0. With Position 0, only child 0 of this node is followed.
    for (auto next = static_cast<size_t>(address.Position + 1); next < address.Indexes.size(); ++next) {
        int32_t index = address.Indexes[next];
        // A negative or too-large index yields null instead of throwing. When no index follows
        // Position, this node itself is returned.
        if (index < 0 || index >= static_cast<int32_t>(node->Children.size())) return nullptr;
        node = node->Children[static_cast<size_t>(index)].get();
    }
    return node;
}

void TreeNode::sortNodes() {
    std::stable_sort(Children.begin(), Children.end(), [](const auto& a, const auto& b) {
        return TextCompare::Compare(a->Text, b->Text) < 0;
    });
    // Because the text sort runs first and the partition is stable, text order holds inside each
    // group. For example, a leaf "b" and parents "c" and "a" end up as "a", "c", "b".
    std::stable_partition(Children.begin(), Children.end(),
                          [](const auto& child) { return !child->Children.empty(); });
    // Every child's Parent is set to this node, including a child pushed straight into Children
    // without going through AddChild.
    for (const auto& child : Children) child->Parent = this;
}

}  // namespace wembric
