// A list control that also copies its current entry: Ctrl+C puts the selected item's text on the
// system clipboard and says so, so a player can paste a statistic elsewhere.
#pragma once

#include "framework/forms/ListControl.h"

namespace vantorel {

class ModifiedListControl : public wembric::ListControl {
public:
    // The list's own keys, then Ctrl+C.
    void Update(float ms) override;
    // Puts the selected item's text on the clipboard and speaks "ProfileStatsCopied"; nothing
    // for an empty list.
    void CopyCurrentItem();
};

}  // namespace vantorel
