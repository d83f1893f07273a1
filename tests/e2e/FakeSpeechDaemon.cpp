// A stand-in for the Speech Dispatcher daemon in the end-to-end tests: listens on the given
// Unix-domain socket, answers SSIP the way the daemon does and appends every spoken message to a
// log file, one line each (line breaks inside a message become spaces), flushed at once so a test
// can wait for a text. "CANCEL SELF" is logged as the line "#CANCEL". It serves any number of
// connections, each on its own thread, until it receives SIGTERM or SIGINT; then every connection
// thread ends before the log is closed.
//
//     fake_speech_daemon <socket path> <log file> [mode]
//
// The mode makes it misbehave as real daemons do: "delay=<ms>" holds every answer back that long
// (a slow daemon), "mute" takes connections and messages but never answers, "garbage" answers the
// end of every message with a message id that is not a number. Without a mode it answers at once.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the signal handler, which may run on any thread, and read by every thread: a lock-free
// atomic is both safe in a handler and shared between threads (a volatile flag is only the former).
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::mutex logLock;
FILE* logFile = nullptr;

// How the daemon answers; set once before any connection is served.
struct Mode {
    int DelayMs = 0;
    bool Mute = false;
    bool Garbage = false;
};
Mode mode;

bool ParseMode(const std::string& text) {
    if (text == "mute") {
        mode.Mute = true;
    } else if (text == "garbage") {
        mode.Garbage = true;
    } else if (text.rfind("delay=", 0) == 0) {
        mode.DelayMs = std::atoi(text.c_str() + 6);
    } else {
        return false;
    }
    return true;
}

// Holds an answer back for the delay, ending early when the daemon stops.
void Delay() {
    for (int waited = 0; waited < mode.DelayMs && !stopping; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void OnSignal(int) { stopping = true; }

void Log(const std::string& line) {
    std::lock_guard lock(logLock);
    std::fputs(line.c_str(), logFile);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

// The message text as the client meant it: CR LF to spaces, doubled leading dots made single.
std::string Unescape(const std::string& wire) {
    std::string text;
    std::size_t start = 0;
    while (start <= wire.size()) {
        std::size_t end = wire.find("\r\n", start);
        if (end == std::string::npos) end = wire.size();
        std::string line = wire.substr(start, end - start);
        if (line.rfind("..", 0) == 0) line.erase(0, 1);
        if (!text.empty() || start > 0) text += ' ';
        text += line;
        start = end + 2;
    }
    return text;
}

bool Send(int connection, const std::string& bytes) {
    if (mode.Mute) return true;
    Delay();
    return ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// The daemon's answer to one command line; empty for a command that ends the connection.
std::string Answer(const std::string& command, int& nextMessageId) {
    if (command.rfind("SET ", 0) == 0) return "208 OK CLIENT NAME SET\r\n";
    if (command == "SPEAK") return "230 OK RECEIVING DATA\r\n";
    if (command == "CANCEL SELF") {
        Log("#CANCEL");
        return "213 OK CANCELED\r\n";
    }
    if (command == ".") {
        int id = nextMessageId++;
        if (mode.Garbage) return "225-id" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n";
        return "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n";
    }
    return "500 ERR INVALID COMMAND\r\n";
}

void Serve(int connection) {
    std::string pending;
    bool inMessage = false;
    int nextMessageId = 1;
    while (!stopping) {
        pollfd wait{connection, POLLIN, 0};
        int ready = ::poll(&wait, 1, 200);
        if (ready == 0) continue;
        if (ready < 0) break;
        char chunk[4096];
        ssize_t count = ::recv(connection, chunk, sizeof(chunk), 0);
        if (count <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(count));
        bool open = true;
        while (open) {
            if (inMessage) {
                std::size_t end = pending.find("\r\n.\r\n");
                if (end == std::string::npos) break;
                Log(Unescape(pending.substr(0, end)));
                pending.erase(0, end + 5);
                inMessage = false;
                open = Send(connection, Answer(".", nextMessageId));
                continue;
            }
            std::size_t end = pending.find("\r\n");
            if (end == std::string::npos) break;
            std::string command = pending.substr(0, end);
            pending.erase(0, end + 2);
            if (command == "QUIT") {
                Send(connection, "231 HAPPY HACKING\r\n");
                open = false;
                break;
            }
            open = Send(connection, Answer(command, nextMessageId));
            inMessage = command == "SPEAK";
        }
        if (!open) break;
    }
    ::close(connection);
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 3 && argc != 4) || (argc == 4 && !ParseMode(argv[3]))) {
        std::fprintf(stderr, "usage: %s <socket path> <log file> [delay=<ms>|mute|garbage]\n", argv[0]);
        return 2;
    }
    logFile = std::fopen(argv[2], "a");
    if (!logFile) {
        std::perror("log file");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "socket path too long\n");
        return 1;
    }
    std::strcpy(address.sun_path, argv[1]);
    ::unlink(argv[1]);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 8) != 0) {
        std::perror("listen");
        return 1;
    }
    std::vector<std::thread> connections;
    while (!stopping) {
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, 200) <= 0) continue;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) connections.emplace_back(Serve, connection);
    }
    ::close(listener);
    ::unlink(argv[1]);
    // Each connection sees the flag within one poll; none may still write to the log as it closes.
    for (std::thread& connection : connections) connection.join();
    std::fclose(logFile);
    return 0;
}
