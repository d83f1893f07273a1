// The handler of failures that nothing catches. A terminate handler covers the main thread and
// anything that escapes; threads the program starts run their bodies through Utils::RunGuarded.
// The handler runs once, however many threads fail together: it releases the audio engine, hands
// the failure to the game's error-log writer, tells the player (spoken through the screen reader,
// then a message box, each waited on for a bounded time) and ends the process with code 1 from the
// failing thread, without exit handlers: other threads may still run, so no static object is
// destroyed. Entered again on its own thread (a terminate inside it), it ends the process with
// code 1 at once.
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
    // The framework's handler: engine release, callback, speech and message box, exit code 1.
    static void UnhandledHandler(void* sender, std::exception_ptr failure);
    // Tells the player "<title>. <message>" through the screen reader as the process's last words
    // (nothing spoken after them cuts them off), waiting for it at most FatalSpeechWaitMs, then
    // shows the message box until it is answered or FatalBoxWaitMs pass. For every box shown
    // before the process ends.
    static void TellPlayer(const std::string& title, const std::string& message);

    static constexpr const char* FatalErrorTitle = "Fatal error";
    static constexpr const char* FatalErrorMessage = "The application will be terminated";
    // The speech is handed to the daemon within FatalSpeechSendMs, and waited for at most
    // FatalSpeechWaitMs; the box stays at most FatalBoxWaitMs.
    static constexpr int FatalSpeechSendMs = 1000;
    static constexpr int FatalSpeechWaitMs = 1500;
    static constexpr int FatalBoxWaitMs = 5000;
    // Sends a failure to the installed handler (the framework's when none was set).
    static void RaiseUnhandled(std::exception_ptr failure);

    // Runs a thread body; a failure that escapes it goes to the unhandled-failure handler.
    static void RunGuarded(const std::function<void()>& body);
    // A thread whose body runs guarded.
    static std::thread StartThread(std::function<void()> body);
    // A detached thread whose body runs guarded and which the orderly process exit stops first:
    // `stop` asks the body to return, and the exit waits (at most StopWaitMs) until it has, body
    // and captures released, so that no such thread runs while statics are destroyed.
    static void StartStoppableThread(std::function<void()> body, std::function<void()> stop);
    // What the exit does: asks every stoppable thread to stop and waits for them; a stoppable
    // thread that calls it does not wait for itself.
    static void StopThreads();
    static constexpr int StopWaitMs = 2000;

    // "Type: message" of a failure, for logs and standard error.
    static std::string Describe(std::exception_ptr failure);

    // Tests: forget the handler, the callback and that a failure was handled.
    static void ResetForTests();
};

}  // namespace wembric
