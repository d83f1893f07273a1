// run_contained: runs one test so that nothing it starts outlives it.
//
//     run_contained [--grace <seconds>] <deadline in seconds> <program> [arguments...]
//
// The launcher makes itself the child subreaper of the test, so every process the test starts ends
// up below it even when it was left behind by its parent (a restarted game, a daemon that detached,
// Wine's server). It ends the test itself at the deadline, which lies below CTest's own time limit
// (CTest's kill on a time-out reaches only the launcher). When the test has ended, whatever is
// still running below it after a short grace (10 s unless given) is named, ended and fails the
// test, so a test that leaves a process behind is found at once. Its exit status is the test's (124 after the deadline,
// 128 + the signal for a test ended by a signal, 1 for a test that left processes behind).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long processes that the test has already told to end may take to do so, unless given.
constexpr auto DefaultGrace = 10s;
// How long a process has between SIGTERM and SIGKILL when the launcher ends it.
constexpr auto TermWait = 5s;

struct ProcessEntry {
    pid_t Parent = 0;
    char State = '?';
};

// Every process of the system with its parent, read from /proc.
std::map<pid_t, ProcessEntry> ReadProcessTable() {
    std::map<pid_t, ProcessEntry> table;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return table;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        ProcessEntry process;
        rest >> process.State >> process.Parent;
        if (rest) table[static_cast<pid_t>(pid)] = process;
    }
    ::closedir(proc);
    return table;
}

// The living processes below this one (zombies left out: they are reaped).
std::vector<pid_t> Descendants() {
    auto table = ReadProcessTable();
    std::vector<pid_t> found;
    std::vector<pid_t> parents{::getpid()};
    while (!parents.empty()) {
        pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, process] : table) {
            if (process.Parent != parent) continue;
            parents.push_back(pid);
            if (process.State != 'Z' && process.State != 'X') found.push_back(pid);
        }
    }
    return found;
}

std::string CommandLine(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text.empty() ? "?" : text;
}

// Reaps every ended child; returns the status of `test` when it was among them.
bool ReapChildren(pid_t test, int& testStatus) {
    bool testEnded = false;
    for (;;) {
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) break;
        if (pid == test) {
            testStatus = status;
            testEnded = true;
        }
    }
    return testEnded;
}

// Waits (reaping) until nothing runs below this process or the time is up.
bool WaitForDescendants(Clock::duration limit) {
    auto deadline = Clock::now() + limit;
    int ignored = 0;
    for (;;) {
        ReapChildren(-1, ignored);
        if (Descendants().empty()) return true;
        if (Clock::now() >= deadline) return false;
        ::usleep(50 * 1000);
    }
}

// Ends everything below this process: SIGTERM, then SIGKILL for what is left.
void EndDescendants() {
    for (pid_t pid : Descendants()) ::kill(pid, SIGTERM);
    if (WaitForDescendants(TermWait)) return;
    // A process may start another while being ended: a few rounds catch those too.
    for (int round = 0; round < 5; ++round) {
        for (pid_t pid : Descendants()) ::kill(pid, SIGKILL);
        if (WaitForDescendants(1s)) return;
    }
}

void NameDescendants(const char* heading) {
    auto left = Descendants();
    if (left.empty()) return;
    std::fprintf(stderr, "%s\n", heading);
    for (pid_t pid : left) std::fprintf(stderr, "  %d %s\n", static_cast<int>(pid), CommandLine(pid).c_str());
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::chrono::seconds grace = DefaultGrace;
    if (argc > 2 && std::string(argv[1]) == "--grace") {
        grace = std::chrono::seconds(std::strtol(argv[2], nullptr, 10));
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: run_contained [--grace <seconds>] <deadline in seconds> <program> [arguments...]\n");
        return 2;
    }
    const auto limit = std::chrono::seconds(std::strtol(argv[1], nullptr, 10));
    if (limit <= 0s || grace < 0s) {
        std::fprintf(stderr, "run_contained: the deadline must be a positive number of seconds\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("run_contained: prctl(PR_SET_CHILD_SUBREAPER)");
        return 2;
    }

    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, signal);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &watched, &previous);

    pid_t test = ::fork();
    if (test < 0) {
        std::perror("run_contained: fork");
        return 2;
    }
    if (test == 0) {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execvp(argv[2], argv + 2);
        std::fprintf(stderr, "run_contained: cannot run %s: %s\n", argv[2], std::strerror(errno));
        ::_exit(127);
    }

    const auto deadline = Clock::now() + limit;
    int testStatus = 0;
    bool ended = false;
    int stopSignal = 0;
    while (!(ended = ReapChildren(test, testStatus))) {
        auto left = deadline - Clock::now();
        if (left <= 0s) break;
        auto wait = std::min<Clock::duration>(left, 200ms);
        timespec timeout{0, static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count())};
        int signal = ::sigtimedwait(&watched, nullptr, &timeout);
        if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP) {
            stopSignal = signal;
            break;
        }
    }

    if (!ended) {
        if (stopSignal != 0) {
            std::fprintf(stderr, "run_contained: stopped by signal %d; ending the test and what it started\n", stopSignal);
        } else {
            std::fprintf(stderr, "run_contained: the test did not end within %lld s; ending it and what it started\n",
                         static_cast<long long>(limit.count()));
        }
        NameDescendants("run_contained: running at that moment:");
        EndDescendants();
        return stopSignal != 0 ? 128 + stopSignal : 124;
    }

    int code = ExitCodeOf(testStatus);
    // What the test told to end as it finished may take a moment; what still runs after that was
    // left behind.
    if (!WaitForDescendants(grace)) {
        NameDescendants("FAIL: the test left these processes running (they are ended now):");
        EndDescendants();
        if (code == 0) code = 1;
    }
    return code;
}
