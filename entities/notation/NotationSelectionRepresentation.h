// One entry of the notation chooser: the spoken name and the index of the notation it chooses.
#pragma once

#include <string>

namespace wembric {

struct NotationSelectionRepresentation {
    // The spoken name.
    std::string Name;
    // The notation's index in NumberNotation::Notations; -1 for the entry of no notation.
    int Index = -1;

    std::string ToString() const { return Name; }
};

}  // namespace wembric
