// The handler of failures that nothing catches. A terminate handler covers the main thread and
// anything that escapes; threads the program starts run their bodies through Utils::RunGuarded.
// The handler runs once, however many threads fail together: it releases the audio engine, hands
// the failure to the game's error-log writer, tells the player and ends the process with code 1.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace wembric {

class Utils {
public:
    using Handler = std::function<void(void* sender, std::exception_ptr failure)>;

    // The game's error-log writer; skipped while unset.
    static std::function<void(std::exception_ptr)> FatalErrorCallback;

    // Makes the given handler the one every uncaught failure reaches.
    static void SetUnhandledExceptionHandler(Handler handler);
    // The framework's handler: engine release, callback, message box, exit code 1.
    static void UnhandledHandler(void* sender, std::exception_ptr failure);
    // Sends a failure to the installed handler (the framework's when none was set).
    static void RaiseUnhandled(std::exception_ptr failure);

    // Runs a thread body; a failure that escapes it goes to the unhandled-failure handler.
    static void RunGuarded(const std::function<void()>& body);
    // A thread whose body runs guarded.
    static std::thread StartThread(std::function<void()> body);

    // "Type: message" of a failure, for logs and standard error.
    static std::string Describe(std::exception_ptr failure);

    // Tests: forget the handler, the callback and that a failure was handled.
    static void ResetForTests();
};

}  // namespace wembric
