/*
 * Stores the current UI culture name behind a mutex and resolves resource texts by walking from a
 * culture to its ancestors and finally to the "" table.
 */
#include "framework/core/Culture.h"

#include <mutex>

namespace wembric {

namespace {
std::mutex cultureLock;
std::string currentCulture = "en";
}  // namespace

std::string Culture::CurrentUICulture() {
    std::lock_guard lock(cultureLock);
    return currentCulture;
}

void Culture::SetCurrentUICulture(const std::string& name) {
    std::lock_guard lock(cultureLock);
    currentCulture = name;
}

std::vector<std::string> Culture::ParentChain(const std::string& name) {
    std::vector<std::string> chain;
    std::string current = name;
    while (!current.empty()) {
        chain.push_back(current);
        // Both separators count: "pt_BR" gives {"pt_BR", "pt"}.
        auto dash = current.find_last_of("-_");
        if (dash == std::string::npos) break;
        current.resize(dash);
    }
    return chain;
}

std::optional<std::string> ResourceSet::Find(std::string_view key) const {
    return Find(key, Culture::CurrentUICulture());
}

std::optional<std::string> ResourceSet::Find(std::string_view key, const std::string& culture) const {
    auto chain = Culture::ParentChain(culture);
    // The "" table is tried last: for "ru-RU" the order is "ru-RU", "ru", "", and a culture with
    // no table is skipped.
    chain.push_back("");
    for (const auto& name : chain) {
        auto table = tables_.find(name);
        if (table == tables_.end()) continue;
        auto text = table->second.find(key);
        // An empty entry does not stop the walk; the search goes on to the next table.
        if (text != table->second.end() && !text->second.empty()) return std::string(text->second);
    }
    return std::nullopt;
}

}  // namespace wembric
