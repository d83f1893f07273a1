// One way of writing large numbers (15000 as 15K, 15a, 1.5e+4...). Its display name is the
// language-pack text of its name key.
#pragma once

#include <string>

namespace wembric {

class INumberNotationFormat {
public:
    virtual ~INumberNotationFormat() = default;

    // The value written in this notation.
    virtual std::string Format(double value) const = 0;
    // The language-pack key of the notation's display name.
    virtual std::string NameKey() const = 0;
    // The display name: the language-pack text of NameKey.
    std::string ToString() const;
};

}  // namespace wembric
