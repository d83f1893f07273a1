/*
 * Provides the helpers for the speech tests: a temporary runtime folder that redirects
 * XDG_RUNTIME_DIR and the client's daemon program, a runner that bounds how long a call may take,
 * and a fake SSIP server. The server has one thread that accepts connections one at a time. It
 * reads each connection into a pending buffer, splits that into CRLF command lines and
 * dot-terminated message texts, and answers each with the test's answerer or the daemon's default
 * answer. A self-pipe wakes that thread from every poll and delay so Stop can join it. The
 * recorded bytes, commands, messages and connection count share one mutex and are read out as
 * copies.
 */
#include "FakeSsipServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <stdexcept>

#include "framework/platform/Process.h"
#include "framework/speech/SpeechDispatcherClient.h"

namespace wembric::testing {

ScopedRuntimeDir::ScopedRuntimeDir()
    : previous_(platform::GetEnvironmentVariable("XDG_RUNTIME_DIR")),
      previousProgram_(orvatel::SpeechDispatcherClient::DaemonProgram) {
    // Short on purpose: a socket path must fit into sockaddr_un.
    char pattern[] = "/tmp/wsp-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the name of the folder it created.
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::create_directories(path_ / "speech-dispatcher");
    platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", path_.string());
    orvatel::SpeechDispatcherClient::DaemonProgram = DaemonProgram().string();
}

void ScopedRuntimeDir::WriteDaemonProgram(const std::string& script) const {
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions change; owner_all makes the script executable.
    std::ofstream(DaemonProgram()) << "#!/bin/sh\n" << script;
    std::filesystem::permissions(DaemonProgram(), std::filesystem::perms::owner_all);
}

ScopedRuntimeDir::~ScopedRuntimeDir() {
    // Restores both settings; when XDG_RUNTIME_DIR was unset before, it is unset again rather than
    // set to an empty value.
    orvatel::SpeechDispatcherClient::DaemonProgram = previousProgram_;
    if (previous_) {
        platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", *previous_);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(limit) == std::future_status::ready) {
        running.get();
        return true;
    }
    unblock();
    // Waits for the call to finish after unblock, so its captured references stay valid; get also
    // rethrows anything the call threw.
    running.get();
    return false;
}

FakeSsipServer::FakeSsipServer(const std::filesystem::path& socketPath, Answerer answerer)
    : socketPath_(socketPath), answerer_(std::move(answerer)) {
    // A byte written to this pipe makes the polls in Serve, ServeConnection and Answer return.
    if (::pipe(wake_) != 0) throw std::runtime_error("pipe failed");
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so sun_path stays null-terminated.
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof(address.sun_path) - 1);
    // bind fails on a path that already exists, so a socket file left by an earlier server is
    // removed first.
    std::filesystem::remove(socketPath_);
    // With a backlog of 4, clients that connect while another connection is being served wait in
    // the queue.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener_, 4) != 0) {
        throw std::runtime_error("cannot listen on " + socketPath_.string());
    }
    // The thread starts only once the socket listens, so a client that connects after construction
    // is queued, not refused.
    thread_ = std::thread([this] { Serve(); });
}

FakeSsipServer::~FakeSsipServer() { Stop(); }

void FakeSsipServer::Stop() {
    // exchange makes Stop run once; a later call, such as the destructor's after an explicit Stop,
    // returns at once.
    if (stopping_.exchange(true)) return;
    char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    // The join comes before the descriptors close, so the thread never polls a closed descriptor;
    // the wake byte is never read, so every later poll also returns.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    std::error_code error;
    std::filesystem::remove(socketPath_, error);
}

std::string FakeSsipServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> FakeSsipServer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> FakeSsipServer::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

int FakeSsipServer::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// rfind(prefix, 0) == 0 is a prefix test. For "." with messageId 3 the answer is "225-3\r\n225 OK
// MESSAGE QUEUED\r\n"; only QUIT closes, and any unknown command gets 500.
SsipAnswer FakeSsipServer::DaemonAnswer(const std::string& command, int messageId) {
    if (command.rfind("SET self CLIENT_NAME ", 0) == 0) return {"208 OK CLIENT NAME SET\r\n"};
    if (command == "SPEAK") return {"230 OK RECEIVING DATA\r\n"};
    if (command == ".") return {"225-" + std::to_string(messageId) + "\r\n225 OK MESSAGE QUEUED\r\n"};
    if (command == "CANCEL SELF") return {"213 OK CANCELED\r\n"};
    if (command == "QUIT") return {"231 HAPPY HACKING\r\n", true};
    return {"500 ERR INVALID COMMAND\r\n"};
}

void FakeSsipServer::Serve() {
    while (!stopping_) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A wake is checked before accept, so a stop is not missed when a connection is also
        // waiting.
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) return;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        // Served inline: a second client is not accepted until this connection ends.
        ServeConnection(connection);
        ::close(connection);
    }
}

void FakeSsipServer::ServeConnection(int connection) {
    std::string pending;
    bool inMessage = false;
    // Kept across reads so that a long text is not scanned from the start each time.
    std::size_t searched = 0;  // bytes of a message's text already known to hold no end
    for (;;) {
        pollfd waits[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) return;
        char chunk[4096];
        ssize_t count = ::recv(connection, chunk, sizeof(chunk), 0);
        // Zero means the peer closed the connection and a negative value is an error; both end the
        // connection.
        if (count <= 0) return;
        {
            std::lock_guard lock(mutex_);
            // Raw bytes are recorded before parsing, including message text and incomplete lines.
            received_.append(chunk, static_cast<std::size_t>(count));
        }
        pending.append(chunk, static_cast<std::size_t>(count));
        if (!Process(connection, pending, inMessage, searched)) return;
    }
}

bool FakeSsipServer::Process(int connection, std::string& pending, bool& inMessage, std::size_t& searched) {
    static const std::string messageEnd = "\r\n.\r\n";
    for (;;) {
        if (inMessage) {
            // A message ends with a line holding a single dot. A long text arrives in many reads:
            // only what came since the last search is searched again.
            auto end = pending.find(messageEnd, searched);
            if (end == std::string::npos) {
                // The end marker can straddle two reads, so the last four bytes are searched
                // again. With 10 pending bytes, searched becomes 10 - 5 + 1 = 6; with fewer than 5
                // bytes it becomes 0.
                searched = pending.size() < messageEnd.size() ? 0 : pending.size() - messageEnd.size() + 1;
                return true;
            }
            searched = 0;
            {
                std::lock_guard lock(mutex_);
                // The text excludes the CR LF before the dot. For "hi\r\n.\r\nQUIT\r\n", end is 2,
                // "hi" is stored, and erasing 7 bytes leaves "QUIT\r\n".
                messages_.push_back(pending.substr(0, end));
            }
            pending.erase(0, end + 5);
            inMessage = false;
            // The message end is answered as the command "." but is not added to commands_.
            if (!Answer(connection, ".")) return false;
            continue;
        }
        auto end = pending.find("\r\n");
        // A partial line stays pending until a later read completes it.
        if (end == std::string::npos) return true;
        std::string command = pending.substr(0, end);
        pending.erase(0, end + 2);
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
        }
        if (!Answer(connection, command)) return false;
        // Data mode follows only an accepted SPEAK, as with the daemon.
        inMessage = command == "SPEAK" && lastAnswerAccepted_;
    }
}

bool FakeSsipServer::Answer(int connection, const std::string& command) {
    // An answerer that returns nullopt for a command falls back to the daemon's answer.
    std::optional<SsipAnswer> answer = answerer_ ? answerer_(command) : std::nullopt;
    if (!answer) answer = DaemonAnswer(command, command == "." ? nextMessageId_ : 0);
    // Message ids advance only on ".", even when the test's answerer gives the answer, so they
    // count message ends over all connections from 1.
    if (command == ".") ++nextMessageId_;
    // Only an answer whose first byte is '2' counts as accepted; with empty Bytes a SPEAK does not
    // enter data mode.
    lastAnswerAccepted_ = !answer->Bytes.empty() && answer->Bytes[0] == '2';
    if (answer->Delay.count() > 0) {
        // Held back, but a server that stops does not wait out the delay.
        pollfd wake{wake_[0], POLLIN, 0};
        // poll returns 0 when the delay runs out; a wake or an error ends the connection without
        // sending.
        if (::poll(&wake, 1, static_cast<int>(answer->Delay.count())) != 0) return false;
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an ignored error instead of SIGPIPE.
    if (!answer->Bytes.empty()) (void)!::send(connection, answer->Bytes.data(), answer->Bytes.size(), MSG_NOSIGNAL);
    // Returning false makes Process and ServeConnection return, and Serve then closes the
    // connection.
    return !answer->Close;
}

}  // namespace wembric::testing
