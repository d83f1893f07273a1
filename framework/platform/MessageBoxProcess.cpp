#include "framework/platform/MessageBoxProcess.h"

#include <SDL.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace wembric::platform {
namespace {

// The first argument that makes the program's file a box process:
//     <program> <mark> <pid of the process that shows the box> <bound in ms> <title> <message>
constexpr const char* BoxMark = "--message-box-process";
// How often the showing process looks whether the box was answered.
constexpr std::chrono::milliseconds BoxPollInterval{20};
// What the box process may take to start, beyond the box's own bound, before the showing process
// ends it: the box counts its bound from its own start, so that a program that is slow to load (a
// sanitizer build on a busy machine takes seconds) still shows its box for the whole bound.
constexpr std::chrono::milliseconds BoxStartAllowance{10000};
// The signals the box process ends its whole group on: the showing process's end (delivered as
// SIGTERM), its bound, and the usual requests to end.
constexpr int EndingSignals[] = {SIGTERM, SIGALRM, SIGHUP, SIGINT};

// Ends the box process's group, the box that the window layer may have started in a process of its
// own included. Only async-signal-safe calls.
void EndBoxGroup(int) {
    ::kill(0, SIGKILL);
    ::_exit(1);
}

[[noreturn]] void RunBoxProcess(char** argv) {
    pid_t shower = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
    long bound = std::strtol(argv[3], nullptr, 10);
    // Ending the group ends nothing but the box, whoever started it.
    ::setpgid(0, 0);
    struct sigaction ending {};
    ending.sa_handler = EndBoxGroup;
    for (int signal : EndingSignals) ::sigaction(signal, &ending, nullptr);
    // The process that showed the box may already have ended before this line.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != shower) EndBoxGroup(0);
    itimerval timer{};
    timer.it_value.tv_sec = bound / 1000;
    timer.it_value.tv_usec = (bound % 1000) * 1000;
    if (bound > 0) ::setitimer(ITIMER_REAL, &timer, nullptr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, argv[4], argv[5], nullptr);
    ::_exit(0);
}

// Runs before anything else of the program: a box process shows its box and ends there, without
// the program's own start-up or its static objects.
__attribute__((constructor(101))) void BoxProcessEntry(int argc, char** argv, char**) {
    if (argc == 6 && argv != nullptr && std::strcmp(argv[1], BoxMark) == 0) RunBoxProcess(argv);
}

// Starts the box process in a process group of its own, with the signals it handles at their
// defaults and none blocked; -1 when it cannot be started.
pid_t StartBoxProcess(const std::string& title, const std::string& message, std::chrono::milliseconds limit) {
    std::string program = "/proc/self/exe";
    std::string mark = BoxMark;
    std::string shower = std::to_string(::getpid());
    std::string bound = std::to_string(limit.count());
    std::string boxTitle = title;
    std::string boxMessage = message;
    std::vector<char*> arguments = {program.data(), mark.data(),     shower.data(),
                                    bound.data(),   boxTitle.data(), boxMessage.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (::posix_spawnattr_init(&attributes) != 0) return -1;
    if (::posix_spawn_file_actions_init(&actions) != 0) {
        ::posix_spawnattr_destroy(&attributes);
        return -1;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : EndingSignals) sigaddset(&defaults, signal);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGPIPE);
    pid_t child = -1;
    int error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                            POSIX_SPAWN_SETSIGDEF);
    if (error == 0) error = ::posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0) error = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Only standard input, output and error reach the box: not the single-instance lock, not the
    // window layer's connection, nothing that would outlive the game with it.
    if (error == 0) error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0) error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
}

}  // namespace

void ShowMessageBoxInOwnProcess(const std::string& title, const std::string& message,
                                std::chrono::milliseconds limit) {
    pid_t child = StartBoxProcess(title, message, limit);
    if (child < 0) return;
    auto deadline = std::chrono::steady_clock::now() + limit + BoxStartAllowance;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t ended = ::waitpid(child, nullptr, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(BoxPollInterval);
    }
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace wembric::platform
