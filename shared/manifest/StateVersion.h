// StateVersion: the game version an install manifest records: two to four non-negative integer
// components (major, minor, build, revision), written as the present components joined by ".".
// The manifest keeps it as its own small value so the shared library needs nothing of the game;
// callers that want the game's version type convert through the text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovia {

struct StateVersion {
    // The marker of an absent build or revision component.
    static constexpr int32_t Absent = -1;

    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = Absent;
    int32_t Revision = Absent;

    // "1.2.3": the present components in decimal joined by ".".
    std::string ToString() const;
    // Two to four decimal integers of the 32-bit range separated by "."; no signs, no spaces.
    static std::optional<StateVersion> TryParse(std::string_view text);

    friend bool operator==(const StateVersion&, const StateVersion&) = default;
};

}  // namespace tarnovia
