// The program's start-up: the entry point, the install manifest check, the error log and the
// restart. Every relative path of the program (data, userData, lib, tmp) is relative to the
// program's own folder, which Main makes the current directory before anything else.
#pragma once

#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace vantorel {

class Game1;

class MainClass {
public:
    static constexpr const char* StatePath = "data/state.dat";
    static constexpr const char* ErrorLogFolder = "userData/errorLogs";
    static constexpr const char* SoundsFolder = "data/sounds/";
    static constexpr const char* LibraryFolder = "lib/";
    static constexpr const char* ProgramName = "Vantorel";

    // The process entry: program folder, error-log writer, library folder, the removal of an
    // earlier update's "tmp" folder, sound files, then the game. The program takes no arguments.
    // Does not return: the run loop ends the process.
    [[noreturn]] static int Main(int argc, char** argv);
    // Builds the game object (which starts the window layer), then the audio engine, checks the
    // install manifest, initialises the game and runs its loop. A missing or damaged manifest ends
    // the program with "Critical error" and exit code 0.
    [[noreturn]] static void RunGame();
    // Reads "data/state.dat": its game version becomes the window title ("Vantorel v1.2.3") and
    // the version every save records. False when the file is missing or cannot be read.
    static bool LoadState(Game1& game);
    // The framework's fatal-error callback: writes "userData/errorLogs/error <local time>.log"
    // (numbered when that second has a log already).
    static void ExceptionIntoFile(std::exception_ptr failure);
    // The same for a given local time (the file name carries it to the second).
    static void ExceptionIntoFile(std::exception_ptr failure, const std::tm& localTime);
    // What a restart changes of the player's files just before the new process starts, and how
    // that change is undone when the program cannot be started.
    struct RestartChange {
        std::function<void()> Apply;
        std::function<void()> Undo;
    };
    // Saves the game data (once it is loaded) and waits for the write, releases the single-instance
    // lock, applies the change, starts the program's executable again from the program folder and
    // ends this process at once (no exit handlers). When a step fails, the player's files are left
    // as they were before (an applied change is undone), the lock is taken again, the failure is
    // written to the error log and "RestartFailed" is spoken; the game goes on and false is
    // returned.
    static bool RestartGame(const RestartChange& change = {});

    // After a failed restart: logs the failure, undoes the change (when given), takes the lock
    // again (when it was released) and speaks "RestartFailed".
    static void RecoverFromFailedRestart(std::exception_ptr failure, const std::function<void()>& undo,
                                         bool released);
    // Writes the failure to the error log; a log that cannot be written is told on standard error.
    static void LogQuietly(std::exception_ptr failure);
    // "error yyyy_MM_dd HH-mm-ss.log" for a local time; the second and later logs of one second
    // add their number: "error yyyy_MM_dd HH-mm-ss (2).log".
    static std::string ErrorLogName(const std::tm& localTime, int number = 1);
    // Creates, empty, the first log of that second whose name is free, and returns its path: no
    // log replaces another, however many threads or processes log at once.
    static std::filesystem::path ReserveErrorLog(const std::tm& localTime);
    static constexpr int MaxErrorLogsASecond = 1000;
    // "Operating system: <description>\r\n\r\n<the failure's full text>".
    static std::string ErrorLogText(std::exception_ptr failure);
    // The failure's type and message, then each nested cause after " ---> ".
    static std::string FailureText(std::exception_ptr failure);
    // The operating system by name and version (for the error log).
    static std::string OperatingSystemDescription();
    // Starts the program file with no arguments and no descriptors beyond standard input, output
    // and error. Only a file that cannot be run as it is gets read, write and execute added for its
    // owner (the group's and others' bits stay); that this fails (a player who does not own an
    // installed copy) is no failure. Throws std::system_error when it cannot be started.
    static void StartProgram(const std::filesystem::path& program);
};

}  // namespace vantorel
