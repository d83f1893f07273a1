// Process services: the program folder, environment variables and ending the process.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wembric::platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

std::optional<std::string> GetEnvironmentVariable(const std::string& name);
void SetEnvironmentVariable(const std::string& name, const std::string& value);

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

}  // namespace wembric::platform
