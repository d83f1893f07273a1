// Process services: the program folder, environment variables, the native-library search path and
// ending the process. Texts are UTF-8 on every system.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wembric::platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

std::optional<std::string> GetEnvironmentVariable(const std::string& name);
void SetEnvironmentVariable(const std::string& name, const std::string& value);

// Appends the program folder's sub-folder to the native-library search path of this process and
// of the processes it starts: "path" joined by ";" on Windows, "LD_LIBRARY_PATH" joined by ":"
// elsewhere. An unset or empty variable gets the folder alone; a path that already holds the
// folder (inherited from the run before a restart) stays as it is.
void AddProgramLibraryFolder(const std::string& directory);

#ifndef _WIN32
// The user's runtime folder: XDG_RUNTIME_DIR when it is set and not empty.
std::optional<std::filesystem::path> UserRuntimeFolder();
// The user's cache folder: XDG_CACHE_HOME when it names an absolute path, else ".cache" in the
// home folder (HOME when it names an absolute path, else the account's entry); nothing when the
// user has no home folder. Whether the folder exists is not asked. Without a runtime folder the
// desktop's programs keep their sockets here (Speech Dispatcher among them), and so does the game
// its lock.
std::optional<std::filesystem::path> UserCacheFolder();

// The environment for a program that is not part of this one (the speech daemon, which serves
// the whole session): this process's environment without what it set for itself, its library
// folders on LD_LIBRARY_PATH and the window layer's settings (SDL_...) it did not start with.
std::vector<std::string> ForeignProgramEnvironment();
#endif

// Ends the process through the orderly exit (exit handlers run), after the hooks registered with
// BeforeExitProcess. Tests replace the exit with one that throws, so that end-of-frame paths can be
// checked without losing the test process.
[[noreturn]] void ExitProcess(int code);
using ExitFunction = std::function<void(int)>;
void SetExitFunction(ExitFunction exit);
// Adds a hook that ExitProcess runs, in the order added, before anything of the exit itself (exit
// handlers, destruction of statics). A hook that throws is passed over.
void BeforeExitProcess(std::function<void()> hook);
// Ends the process at once with the code: no hooks, no exit handlers, no destruction of statics.
[[noreturn]] void ExitProcessNow(int code);
// The end after a fatal failure, from whichever thread: what the standard streams still buffer is
// written, then the process ends with the code without the hooks and without exit handlers, so
// no static object is destroyed under threads that still run. Tests' replaced exit is honoured.
[[noreturn]] void ExitProcessAfterFailure(int code);

}  // namespace wembric::platform
