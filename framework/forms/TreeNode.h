// The nodes of a tree control and the address of one node: the child index at each level, from
// the root down.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace wembric {

struct TreeAdress {
    // The child index at each level, from the root down.
    std::vector<int32_t> Indexes;
    // The last level already followed; -1 starts at the root.
    int32_t Position = -1;

    // Two addresses are equal when their indexes are; the position is not compared.
    bool operator==(const TreeAdress& other) const { return Indexes == other.Indexes; }
};

class TreeNode {
public:
    TreeNode() = default;
    explicit TreeNode(std::string text, std::any tag = {}) : Text(std::move(text)), Tag(std::move(tag)) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // What is spoken for the node.
    std::string Text;
    // The user's data for the node.
    std::any Tag;
    // The node whose Children holds this one; set by sortNodes on the parent.
    TreeNode* Parent = nullptr;
    std::vector<std::shared_ptr<TreeNode>> Children;
    // The children are visible.
    bool Expanded = false;

    // Appends a child, makes this node its parent and returns it.
    std::shared_ptr<TreeNode> AddChild(std::string text, std::any tag = {});
    // The node the address leads to from here, following the indexes after its position; null
    // when an index is beyond a node's children.
    TreeNode* GetNode(TreeAdress address);
    // Orders the children by text (the player's culture order, stable), puts the children that
    // have children of their own first and makes this node their parent; does not descend.
    void sortNodes();
};

}  // namespace wembric
