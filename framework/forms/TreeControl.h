// A tree of named nodes shown one node at a time: Up and Down walk the visible nodes (those whose
// ancestors are all expanded), Right expands or enters a node, Left collapses or goes to the
// parent, Home and End jump to the first and last visible node. Every move plays the theme's tree
// sound, raises FocuseChanged and speaks the node, its state and its place among its siblings,
// with the level first when the level changed.
//
// The tree's content belongs to the form's code, which may replace nodes at any time; the control
// keeps only the address of the current node and finds the node by it whenever it needs it, so an
// address that leads nowhere gives no node and the key that met it does nothing.
#pragma once

#include <memory>

#include "framework/forms/AudioFormControl.h"
#include "framework/forms/TreeNode.h"

namespace wembric {

class TreeControl : public AudioFormControl {
public:
    struct FocuseChangedEventArgs {
        std::shared_ptr<TreeNode> Node;
        TreeAdress Address;
    };

    TreeControl();

    // The invisible root ("ROOT"); its children are the top level.
    std::shared_ptr<TreeNode> Root;
    Event<AudioFormControl*, const FocuseChangedEventArgs&> FocuseChanged;
    // The address of the current node; its position is always -1.
    TreeAdress CurrentPath{{0}, -1};

    // The node CurrentPath leads to now; null when it leads nowhere.
    std::shared_ptr<TreeNode> CurrentNode() const;

    void Update(float ms) override;
    void MoveUp();
    void MoveDown();
    void CollapseOrParent();
    void ExpandOrChild();
    void MoveFirst();
    void MoveLast();
    // "Keys tree. Menus collapsed 2 of 3 level 1"; just "Keys tree" while the current path leads
    // nowhere. A tree has no shortcut text.
    std::string Description() const override;
    // "level 2 " when the level changed, the node's text, its state when it has children, and
    // its position among its siblings.
    std::string NodeText(bool levelChanged) const;
    // Plays the theme's tree sound.
    void PlayMoveSound();

private:
    // The node the indexes of the address lead to from the root, or null.
    std::shared_ptr<TreeNode> NodeAt(const TreeAdress& address) const;
    // Takes the new address, plays the sound, raises the event and speaks the node.
    void Announce(const TreeAdress& address, const std::shared_ptr<TreeNode>& node, bool levelChanged);
    // Moves an address and its node down to the last visible node below it.
    void DescendToLastVisible(TreeAdress& address, std::shared_ptr<TreeNode>& node) const;
    bool Empty() const { return Root->Children.empty(); }
    int32_t Depth() const { return static_cast<int32_t>(CurrentPath.Indexes.size()); }
};

}  // namespace wembric
