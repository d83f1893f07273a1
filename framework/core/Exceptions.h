// The framework's failure types. Every named failure of the program derives from wembric::Exception;
// its message is the system's own text.
#pragma once

#include <stdexcept>
#include <string>

namespace wembric {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message = "") : std::runtime_error(message) {}
};

// Declares a failure type with no message of its own.
#define WEMBRIC_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                         \
    public:                                                            \
        explicit Name(const std::string& message = "") : Base(message) {} \
    }

WEMBRIC_EXCEPTION(GameInstanceIsAlreadyRunningException, Exception);
WEMBRIC_EXCEPTION(CouldNotAcquireInstanceMutexException, Exception);
// The window system could not be started or the game's window not made.
WEMBRIC_EXCEPTION(WindowUnavailableException, Exception);

}  // namespace wembric
