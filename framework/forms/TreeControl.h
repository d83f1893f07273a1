// A tree of named nodes shown one node at a time: Up and Down walk the visible nodes (those whose
// ancestors are all expanded), Right expands or enters a node, Left collapses or goes to the
// parent, Home and End jump to the first and last visible node. Every move plays the theme's tree
// sound, raises FocuseChanged and speaks the node, its state and its place among its siblings,
// with the level first when the level changed.
#pragma once

#include <memory>

#include "framework/forms/AudioFormControl.h"
#include "framework/forms/TreeNode.h"

namespace wembric {

class TreeControl : public AudioFormControl {
public:
    struct FocuseChangedEventArgs {
        TreeNode* Node;
        TreeAdress Address;
    };

    TreeControl();

    // The invisible root ("ROOT"); its children are the top level.
    std::shared_ptr<TreeNode> Root;
    // The node at CurrentPath; null until the first update resolves it.
    TreeNode* CurrentNode = nullptr;
    Event<AudioFormControl*, const FocuseChangedEventArgs&> FocuseChanged;
    // The next update first resolves CurrentNode from CurrentPath.
    bool ResolvePending = true;
    // The address of the current node; its position is always -1.
    TreeAdress CurrentPath{{0}, -1};

    void Update(float ms) override;
    void MoveUp();
    void MoveDown();
    void CollapseOrParent();
    void ExpandOrChild();
    void MoveFirst();
    void MoveLast();
    // "Keys tree. Menus collapsed 2 of 3 level 1"; a tree has no shortcut text.
    std::string Description() const override;
    // "level 2 " when the level changed, the node's text, its state when it has children, and
    // its position among its siblings.
    std::string NodeText(bool levelChanged) const;
    // Plays the theme's tree sound.
    void PlayMoveSound();

private:
    TreeNode* NodeAt(const TreeAdress& address) const;
    // Takes the new address and node, plays the sound, raises the event and speaks the node.
    void Announce(const TreeAdress& address, TreeNode* node, bool levelChanged);
    // Moves an address and its node down to the last visible node below it.
    void DescendToLastVisible(TreeAdress& address, TreeNode*& node) const;
    // The current node, resolved from the path when the first update has not run yet.
    TreeNode* Current() const;
    bool Empty() const { return Root->Children.empty(); }
    int32_t Depth() const { return static_cast<int32_t>(CurrentPath.Indexes.size()); }
};

}  // namespace wembric
