/*
 * Set saves each variable's prior value before changing it, and the destructor replays the saved
 * values newest first, so a name changed twice ends at its original: FOO absent, set to a, then to
 * b, is set back to a and then removed.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

#include "framework/platform/Process.h"

namespace wembric::testing {

namespace {

void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        platform::SetEnvironmentVariable(name, *value);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
    for (auto change = saved_.rbegin(); change != saved_.rend(); ++change) Apply(change->first, change->second);
}

ScopedEnvironment& ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
    saved_.emplace_back(name, platform::GetEnvironmentVariable(name));
    Apply(name, value);
    return *this;
}

}  // namespace wembric::testing
