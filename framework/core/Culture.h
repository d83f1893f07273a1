// The program's current user-interface culture ("en", "cs", "ru-RU"...), set from the language
// pack, and the built-in text resources chosen by it: a specific culture falls back to its parent
// language and then to English.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wembric {

class Culture {
public:
    static std::string CurrentUICulture();
    static void SetCurrentUICulture(const std::string& name);
    // "sr-Latn-RS" -> {"sr-Latn-RS", "sr-Latn", "sr"}; "" -> {}.
    static std::vector<std::string> ParentChain(const std::string& name);
};

// One built-in resource set: a table of texts by key for each culture; "" holds the English texts.
class ResourceSet {
public:
    using Table = std::unordered_map<std::string_view, std::string_view>;

    explicit ResourceSet(std::map<std::string, Table> tables) : tables_(std::move(tables)) {}

    // The text of a key in the current culture, falling back to the parent language and English;
    // empty texts count as missing.
    std::optional<std::string> Find(std::string_view key) const;
    std::optional<std::string> Find(std::string_view key, const std::string& culture) const;

private:
    std::map<std::string, Table> tables_;
};

}  // namespace wembric
