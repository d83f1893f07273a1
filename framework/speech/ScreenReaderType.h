// The speech back ends the output can choose from, and the record of a switch between them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace wembric::orvatel {

enum class ScreenReaderType : int32_t {
    Non = 0,
    NVDA = 1,
    Jaws = 2,
    ZDSR = 3,
    SAPI = 4,  // the system voice
    SystemAccess = 5,
    SpeechDispatcher = 6,
};

// The member's own name ("NVDA", "SpeechDispatcher"); the number for a value without a member.
std::string_view ScreenReaderTypeName(ScreenReaderType type);

inline std::ostream& operator<<(std::ostream& out, ScreenReaderType type) {
    auto name = ScreenReaderTypeName(type);
    if (name.empty()) return out << static_cast<int32_t>(type);
    return out << name;
}

struct ScreenReaderSwitchedEventArgs {
    ScreenReaderType OldType = ScreenReaderType::Non;  // Non when nothing was in use yet
    ScreenReaderType NewType = ScreenReaderType::Non;

    bool operator==(const ScreenReaderSwitchedEventArgs&) const = default;
};

}  // namespace wembric::orvatel
