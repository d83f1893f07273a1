// A stand-in for the Speech Dispatcher daemon: listens on
// "<runtime dir>/speech-dispatcher/speechd.sock", answers SSIP as the daemon does unless a test
// gives its own answers, and records every byte and command it received.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wembric::testing {

// A private runtime folder named by XDG_RUNTIME_DIR while it lives. The client's daemon program
// is DaemonProgram() in that folder, which does not exist unless the test writes it: no test
// starts the system's daemon by chance.
class ScopedRuntimeDir {
public:
    ScopedRuntimeDir();
    ~ScopedRuntimeDir();
    ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
    ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SocketPath() const { return path_ / "speech-dispatcher" / "speechd.sock"; }
    std::filesystem::path DaemonProgram() const { return path_ / "daemon-program"; }
    // Writes an executable shell script as the daemon program.
    void WriteDaemonProgram(const std::string& script) const;

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
    std::string previousProgram_;
};

// A setting of the client (a timeout, the daemon program) changed for one test, restored after it.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : target_(target), previous_(std::move(target)) { target_ = std::move(value); }
    ~ScopedValue() { target_ = std::move(previous_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& target_;
    T previous_;
};

// Runs the call on a thread of its own. When it has not returned within the limit, unblock runs
// (it must make the call return, for example by stopping the server it waits on) and the result
// is false: a call that must not hang fails its test instead of hanging it.
bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock);

// Waits for the condition, checking it every few milliseconds; false when the limit passed first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Holds a daemon's answers until the test opens it: the client is then known to be waiting.
// Opened when destroyed, so a server never stays blocked.
class Gate {
public:
    ~Gate() { Open(); }
    // Blocks the caller (the server's thread) until the gate is open.
    void Pass() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        opened_.wait(lock, [&] { return open_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Whether an answer is being held.
    bool Holding() {
        std::lock_guard lock(mutex_);
        return waiting_ && !open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool waiting_ = false;
};

// What the server sends back for one command; Close ends the connection after the bytes. Delay
// holds the answer back, as a slow daemon does; empty Bytes is a daemon that never answers.
struct SsipAnswer {
    std::string Bytes;
    bool Close = false;
    std::chrono::milliseconds Delay{0};
};

class FakeSsipServer {
public:
    // A command line without its CR LF; the end of a message arrives as ".".
    using Answerer = std::function<std::optional<SsipAnswer>(const std::string& command)>;

    explicit FakeSsipServer(const std::filesystem::path& socketPath, Answerer answerer = nullptr);
    ~FakeSsipServer();
    FakeSsipServer(const FakeSsipServer&) = delete;
    FakeSsipServer& operator=(const FakeSsipServer&) = delete;

    // Closes every connection and removes the socket, as a daemon that ends.
    void Stop();

    // Every byte received, over all connections in order.
    std::string Received() const;
    // The command lines received (message texts excluded).
    std::vector<std::string> Commands() const;
    // The texts of the messages, exactly as they came between "SPEAK" and the final ".".
    std::vector<std::string> Messages() const;
    int Connections() const;

    // The daemon's own answer to a command.
    static SsipAnswer DaemonAnswer(const std::string& command, int messageId);

private:
    void Serve();
    void ServeConnection(int connection);
    // Takes whole commands and messages out of the pending bytes; false when the connection ends.
    bool Process(int connection, std::string& pending, bool& inMessage, std::size_t& searched);
    bool Answer(int connection, const std::string& command);

    std::filesystem::path socketPath_;
    Answerer answerer_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<std::string> commands_;
    std::vector<std::string> messages_;
    int connections_ = 0;
    int nextMessageId_ = 1;
    bool lastAnswerAccepted_ = false;
};

}  // namespace wembric::testing
