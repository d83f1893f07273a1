// A list: Up and Down (with repeat) move through the items, Home and End jump to the first and
// last; every move plays the theme's move sound, speaks the item and its position and raises
// IndexChanged. Return, Space or keypad Enter clicks the list.
#pragma once

#include <vector>

#include "framework/forms/AudioFormControl.h"
#include "framework/forms/ListItem.h"

namespace wembric {

class ListControl : public AudioFormControl {
public:
    struct IndexChangedEventArgs {
        ListItem SelectedItem;
        int32_t SelectedIndex;
    };

    std::vector<ListItem> Items;
    Event<AudioFormControl*, const IndexChangedEventArgs&> IndexChanged;
    int32_t SelectedIndex = 0;
    // The position ("2 of 3") follows the item when it is spoken.
    bool SpeakPosition = true;

    // The item at SelectedIndex, or null when there is none.
    const ListItem* SelectedItem() const;
    // Moves down by step, stopping at the last item; nothing with fewer than 2 items. With wrap,
    // a move past the last item goes to the first.
    void MoveDown(bool wrap, int32_t step);
    // Moves up by step, stopping at the first item; with wrap, past the first goes to the last.
    void MoveUp(bool wrap, int32_t step);

    void Update(float ms) override;
    // "Mode list. Easy 1 of 3 alt+L".
    std::string Description() const override;

private:
    std::string Position() const;
};

}  // namespace wembric
