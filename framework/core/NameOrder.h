// The order of the names a player walks through (language packs, recordings): by name with capital
// and small letters alike, then, for names that differ only in case, by their bytes; so the list is
// the same on every machine, whatever order a folder keeps its files in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wembric {

// Whether `a` comes before `b`: the letters A to Z count as a to z; other bytes as they are.
bool NameLess(std::string_view a, std::string_view b);
// Puts the names in that order.
void SortByName(std::vector<std::string>& names);

}  // namespace wembric
