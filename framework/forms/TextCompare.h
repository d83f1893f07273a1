// The order in which texts are sorted for the player: letter case counts only between texts that
// are otherwise equal (lower case first), spaces and punctuation come before digits, and digits
// before letters, as in the usual culture-aware orders.
#pragma once

#include <string_view>

namespace wembric {

class TextCompare {
public:
    // Negative when a sorts before b, 0 when they are the same text, positive otherwise.
    static int Compare(std::string_view a, std::string_view b);
};

}  // namespace wembric
