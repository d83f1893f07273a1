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

// Ends the process through the orderly exit (exit handlers run). Tests replace the exit with one
// that throws, so that end-of-frame paths can be checked without losing the test process.
[[noreturn]] void ExitProcess(int code);
using ExitFunction = std::function<void(int)>;
void SetExitFunction(ExitFunction exit);

}  // namespace wembric::platform
