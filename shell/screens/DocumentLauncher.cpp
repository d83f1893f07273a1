/*
 * Starts the opener program with posix_spawnp, which looks it up on PATH, passes the document path
 * as the only argument and hands on the current environment. A failed spawn throws
 * std::system_error carrying the spawn's error code. A detached thread then waits for the child to
 * exit.
 */
#include "shell/screens/DocumentLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <system_error>

#include "framework/core/Utils.h"

extern char** environ;

namespace vantorel {

void DocumentLauncher::Open(const std::filesystem::path& document) {
    std::string program = OpenerProgram;
    std::string path = document.string();
    // argv needs mutable char pointers, so the local strings supply the buffers, and both outlive
    // the posix_spawnp call.
    char* arguments[] = {program.data(), path.data(), nullptr};
    pid_t child = 0;
    int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) throw std::system_error(error, std::generic_category(), "Cannot start " + program);
    // Collects the opener's exit so that it leaves no zombie behind.
    wembric::Utils::StartThread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
}

}  // namespace vantorel
