// Environment variables set or removed for one scope and restored as they were when it ends, in
// the reverse order of their changes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wembric::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // The variable holds the value, or is removed when there is none.
    ScopedEnvironment& Set(const std::string& name, const std::optional<std::string>& value);
    ScopedEnvironment& Unset(const std::string& name) { return Set(name, std::nullopt); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace wembric::testing
