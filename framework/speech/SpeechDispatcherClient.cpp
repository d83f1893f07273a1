#include "framework/speech/SpeechDispatcherClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>

#include "framework/platform/Process.h"
#include "framework/platform/SystemInfo.h"
#include "framework/speech/SpeechExceptions.h"
#include "framework/speech/TextEncoding.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace wembric::orvatel {

namespace {

bool IsFinalReplyLine(const std::string& line) {
    auto digit = [&](std::size_t index) { return line[index] >= '0' && line[index] <= '9'; };
    return line.size() >= 4 && digit(0) && digit(1) && digit(2) && line[3] == ' ';
}

bool IsSuccessReply(const std::vector<std::string>& reply) {
    return !reply.empty() && !reply.back().empty() && reply.back()[0] == '2';
}

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

#ifndef _WIN32
std::string ErrorText(int error) { return std::strerror(error); }
#endif

// The text without control characters: C0 (CR and LF among them), DEL and C1 (two bytes in
// UTF-8). A user name can hold them, and a line break in it would end the command early.
std::string WithoutControlCharacters(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x20 || byte == 0x7F) continue;
        if (byte == 0xC2 && index + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[index + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++index;
                continue;
            }
        }
        kept += text[index];
    }
    return kept;
}

}  // namespace

std::chrono::milliseconds SpeechDispatcherClient::Timeout{5000};
std::string SpeechDispatcherClient::DaemonProgram = "speech-dispatcher";
std::chrono::milliseconds SpeechDispatcherClient::SpawnTimeout{5000};

SpeechDispatcherClient::SpeechDispatcherClient(int socket, std::chrono::milliseconds timeout,
                                               const ClientCancel* cancel)
    : socket_(socket), timeout_(timeout), cancel_(cancel) {}

SpeechDispatcherClient::Settings SpeechDispatcherClient::CurrentSettings() {
    return {SocketPath(), DaemonProgram, Timeout, SpawnTimeout};
}

std::unique_ptr<SpeechDispatcherClient> SpeechDispatcherClient::Connect() { return Connect(CurrentSettings(), nullptr); }

SpeechDispatcherClient::~SpeechDispatcherClient() { Close(); }

void SpeechDispatcherClient::EnsureLinux() {
#ifndef __linux__
    throw PlatformNotSupportedException(
        "Speech dispatcher is linux only, therefore it is not supported on your current operating system (" +
        platform::OperatingSystemDescription() + ")");
#endif
}

std::string SpeechDispatcherClient::SocketPath() {
    const std::string socket = "/speech-dispatcher/speechd.sock";
#ifndef _WIN32
    // Where the daemon itself listens by default: its folder in the runtime folder, and without
    // one in the cache folder.
    if (auto runtime = platform::UserRuntimeFolder()) return runtime->string() + socket;
    if (auto cache = platform::UserCacheFolder()) return cache->string() + socket;
#endif
    return platform::GetEnvironmentVariable("XDG_RUNTIME_DIR").value_or("") + socket;
}

std::string SpeechDispatcherClient::EscapeText(std::string_view text) {
    std::string clean = SanitizeUtf8(text);
    std::string out;
    out.reserve(clean.size() + 16);
    bool lineStart = true;
    for (std::size_t index = 0; index < clean.size(); ++index) {
        char c = clean[index];
        if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF are each one line break.
            if (c == '\r' && index + 1 < clean.size() && clean[index + 1] == '\n') ++index;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

int32_t SpeechDispatcherClient::ParseMessageId(const std::string& line) {
    auto dash = line.find('-');
    if (dash == std::string::npos) {
        throw ProtocolViolationException("Speech Dispatcher answered without a message id: " + WithoutLineEnd(line));
    }
    auto end = line.find('-', dash + 1);
    std::string piece = line.substr(dash + 1, end == std::string::npos ? std::string::npos : end - dash - 1);
    std::size_t first = 0, last = piece.size();
    while (first < last && IsWhiteSpace(piece[first])) ++first;
    while (last > first && IsWhiteSpace(piece[last - 1])) --last;
    bool negative = false;
    if (first < last && (piece[first] == '+' || piece[first] == '-')) negative = piece[first++] == '-';
    const std::string shown = WithoutLineEnd(piece);
    if (first == last) throw FormatException("The message id \"" + shown + "\" of Speech Dispatcher is not a number");
    int64_t value = 0;
    for (std::size_t index = first; index < last; ++index) {
        char c = piece[index];
        if (c < '0' || c > '9') {
            throw FormatException("The message id \"" + shown + "\" of Speech Dispatcher is not a number");
        }
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            throw OverflowException("The message id \"" + shown + "\" of Speech Dispatcher is out of range");
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
        throw OverflowException("The message id \"" + shown + "\" of Speech Dispatcher is out of range");
    }
    return static_cast<int32_t>(value);
}

void SpeechDispatcherClient::SetClientName(const std::string& client) { Send(NamingLine(UserName(), client), true); }

std::string SpeechDispatcherClient::NamingLine(const std::string& user, const std::string& client) {
    return "SET self CLIENT_NAME " + WithoutControlCharacters(user) + ":" + client + ":default\r\n";
}

int32_t SpeechDispatcherClient::Speak(const std::string& text, bool interrupt) {
    if (interrupt) Send("CANCEL SELF\r\n", true);
    std::string escaped = EscapeText(text);
    if (escaped.empty()) return 0;
    auto reply = Send("SPEAK\r\n", true);
    // Only an accepted SPEAK puts the daemon into data mode; otherwise the text would be
    // taken as commands.
    if (!IsSuccessReply(reply)) {
        throw ProtocolViolationException("Speech Dispatcher refused the message: " + WithoutLineEnd(reply.back()));
    }
    SendAll(escaped);
    reply = Send("\r\n.\r\n", true);
    return ParseMessageId(reply.front());
}

std::vector<std::string> SpeechDispatcherClient::Send(const std::string& command, bool readReply) {
    SendAll(command);
    if (!readReply) return {};
    return ReadReply();
}

std::vector<std::string> SpeechDispatcherClient::ReadReply() {
    // One deadline for the whole reply: a daemon that trickles lines cannot stretch the wait.
    const Deadline deadline = std::chrono::steady_clock::now() + timeout_;
    std::vector<std::string> lines;
    std::size_t size = 0;
    do {
        lines.push_back(ReadLineBefore(deadline));
        size += lines.back().size();
        if (size > MaxReply) {
            Close();
            throw ProtocolViolationException("Speech Dispatcher answered more than " + std::to_string(MaxReply) +
                                             " bytes");
        }
    } while (!IsFinalReplyLine(lines.back()));
    return lines;
}

std::string SpeechDispatcherClient::ReadLine() { return ReadLineBefore(std::chrono::steady_clock::now() + timeout_); }

void SpeechDispatcherClient::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    try {
        Send("QUIT\r\n", true);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

#ifndef _WIN32

namespace {

// The entries as the null-ended array a new program takes.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& environment) {
    std::vector<char*> pointers;
    for (auto& entry : environment) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Waits up to the time for the cancel; true when it was raised.
bool CancelledWithin(const ClientCancel* cancel, std::chrono::milliseconds time) {
    if (!cancel) {
        std::this_thread::sleep_for(time);
        return false;
    }
    pollfd wait{cancel->Descriptor(), POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(time.count()));
    return cancel->Raised();
}

IOException Cancelled() { return IOException("Speech Dispatcher was given up: the speech output is closing"); }

// A socket connected to the daemon's socket path; SocketException when that fails. A daemon
// whose queue of waiting connections is full is tried again until the deadline.
int ConnectSocket(const std::string& path, std::chrono::milliseconds timeout, const ClientCancel* cancel) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A shortened path would name another socket, so a path that does not fit is an error.
    if (path.size() >= sizeof(address.sun_path)) {
        throw SocketException(ENAMETOOLONG, "The Speech Dispatcher socket path is too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        int error = errno;
        throw SocketException(error, "Could not create a socket: " + ErrorText(error));
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return socket;
        int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            if (!CancelledWithin(cancel, std::chrono::milliseconds(20))) continue;
            ::close(socket);
            throw Cancelled();
        }
        ::close(socket);
        std::string reason = error == EAGAIN ? "it took no connection within " + std::to_string(timeout.count()) + " ms"
                                             : ErrorText(error);
        throw SocketException(error, "Could not connect to Speech Dispatcher at " + path + ": " + reason);
    }
}

// The connect failed because no daemon listens: the socket file is missing, or left behind by a
// daemon that ended.
bool NoDaemonListens(const SocketException& failure) {
    return failure.ErrorCode() == ENOENT || failure.ErrorCode() == ECONNREFUSED;
}

// The daemon's program started as Speech Dispatcher's clients start it: "--spawn" with the socket
// to listen on. That program ends once its daemon takes connections, or at once with a failure
// when it starts none, or when another start of the daemon is under way. It gets no descriptor of
// the game, no terminal output and the game's environment without the game's own settings.
class DaemonStart {
public:
    DaemonStart(const std::string& program, const std::string& socketPath) : program_(program) {
        std::vector<std::string> arguments = {program,         "--spawn", "--communication-method", "unix_socket",
                                              "--socket-path", socketPath};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = platform::ForeignProgramEnvironment();
        std::vector<char*> envp = EnvironmentPointers(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        int error = ::posix_spawnp(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            pid_ = -1;
            notStarted_ = true;
            ended_ = program + " could not be started: " + ErrorText(error);
        }
    }

    // A start that was given up ends the program if it still runs, so that nothing is left
    // behind; a daemon it already started runs on by itself.
    ~DaemonStart() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    DaemonStart(const DaemonStart&) = delete;
    DaemonStart& operator=(const DaemonStart&) = delete;

    // Whether a daemon may still come. Only a program that could not be started rules it out: one
    // that ended, even with a failure, may have lost a race with another start of the daemon,
    // whose socket is still to come.
    bool MayStillCome() {
        if (pid_ > 0) {
            int status = 0;
            pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == 0) return true;
            pid_ = -1;
            if (ended > 0) {
                ended_ = program_ + " --spawn ended with " +
                         (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                            : "signal " + std::to_string(WTERMSIG(status)));
            }
        }
        return !notStarted_;
    }

    // The connection was taken: a program that has not ended yet is waited for on a thread of
    // its own, so that it does not stay behind as a zombie.
    void Succeeded() {
        if (pid_ <= 0) return;
        std::thread([pid = pid_] { ::waitpid(pid, nullptr, 0); }).detach();
        pid_ = -1;
    }

    // Why no daemon came.
    std::string Failure(std::chrono::milliseconds waited) const {
        if (notStarted_) return ended_;
        std::string failure =
            "no daemon took the connection within " + std::to_string(waited.count()) + " ms of starting " + program_;
        return ended_.empty() ? failure : failure + " (" + ended_ + ")";
    }

private:
    std::string program_;
    pid_t pid_ = -1;
    bool notStarted_ = false;
    std::string ended_;
};

}  // namespace

ClientCancel::ClientCancel() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

ClientCancel::~ClientCancel() {
    for (int end : pipe_) {
        if (end >= 0) ::close(end);
    }
}

void ClientCancel::Raise() {
    if (raised_.exchange(true)) return;
    char byte = 0;
    if (pipe_[1] >= 0) (void)!::write(pipe_[1], &byte, 1);
}

bool ClientCancel::Raised() const { return raised_; }

int ClientCancel::Descriptor() const { return pipe_[0]; }

std::unique_ptr<SpeechDispatcherClient> SpeechDispatcherClient::Connect(const Settings& settings,
                                                                        const ClientCancel* cancel) {
    EnsureLinux();
    auto open = [&] {
        return std::unique_ptr<SpeechDispatcherClient>(
            new SpeechDispatcherClient(ConnectSocket(settings.SocketPath, settings.Timeout, cancel), settings.Timeout,
                                       cancel));
    };
    try {
        return open();
    } catch (const SocketException& failure) {
        if (!NoDaemonListens(failure)) throw;
    }
    // No daemon runs: one is started, and its socket is waited for a bounded time.
    DaemonStart start(settings.DaemonProgram, settings.SocketPath);
    const auto deadline = std::chrono::steady_clock::now() + settings.SpawnTimeout;
    for (;;) {
        try {
            auto client = open();
            start.Succeeded();
            return client;
        } catch (const SocketException& failure) {
            if (!NoDaemonListens(failure)) throw;
            if (!start.MayStillCome() || std::chrono::steady_clock::now() >= deadline) {
                throw SocketException(failure.ErrorCode(),
                                      std::string(failure.what()) + "; " + start.Failure(settings.SpawnTimeout));
            }
            if (CancelledWithin(cancel, std::chrono::milliseconds(20))) throw Cancelled();
        }
    }
}

std::string SpeechDispatcherClient::UserName() {
    std::string name;
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        name = found->pw_name;
    } else {
        name = platform::GetEnvironmentVariable("USER").value_or("");
    }
    auto domainEnd = name.find_last_of('\\');
    return domainEnd == std::string::npos ? name : name.substr(domainEnd + 1);
}

bool SpeechDispatcherClient::WaitFor(short events, Deadline deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waits[2] = {{socket_, events, 0}, {cancel_ ? cancel_->Descriptor() : -1, POLLIN, 0}};
        int ready = ::poll(waits, 2, static_cast<int>(left.count()));
        if (cancel_ && cancel_->Raised()) {
            Close();
            throw Cancelled();
        }
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the call that follows reports the error
    }
}

std::string SpeechDispatcherClient::ReadLineBefore(Deadline deadline) {
    for (;;) {
        auto end = received_.find('\n');
        if (end != std::string::npos && end < MaxReplyLine) {
            std::string line = received_.substr(0, end + 1);
            received_.erase(0, end + 1);
            return line;
        }
        if (end != std::string::npos || received_.size() > MaxReplyLine) {
            Close();
            throw ProtocolViolationException("Speech Dispatcher answered a line longer than " +
                                             std::to_string(MaxReplyLine) + " bytes");
        }
        if (socket_ >= 0 && !WaitFor(POLLIN, deadline)) {
            // The answer may still come later and would then be taken for the answer to the next
            // command: the connection is out of step, so it ends here.
            Close();
            throw TimeoutException("Speech Dispatcher did not answer within " + std::to_string(timeout_.count()) +
                                   " ms");
        }
        char chunk[512];
        ssize_t count = socket_ < 0 ? 0 : ::recv(socket_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) {
            int error = errno;
            throw IOException("Could not read the answer of Speech Dispatcher: " + ErrorText(error));
        }
        if (count == 0) throw IOException("Speech Dispatcher closed the connection");
        received_.append(chunk, static_cast<std::size_t>(count));
    }
}

void SpeechDispatcherClient::SendAll(std::string_view bytes) {
    // One deadline for the whole command or text: a daemon that takes a little at a time cannot
    // stretch the send.
    const Deadline deadline = std::chrono::steady_clock::now() + timeout_;
    while (!bytes.empty()) {
        if (socket_ < 0) throw SocketException(EBADF, "Could not send to Speech Dispatcher: " + ErrorText(EBADF));
        // MSG_NOSIGNAL: a daemon that went away is an error here, not a SIGPIPE for the program.
        ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(POLLOUT, deadline)) continue;
            // A daemon that does not take the whole of it in time has stalled; part of a command
            // may be out, so the connection cannot be used again.
            Close();
            throw TimeoutException("Speech Dispatcher took nothing within " + std::to_string(timeout_.count()) + " ms");
        }
        if (sent < 0) {
            int error = errno;
            throw SocketException(error, "Could not send to Speech Dispatcher: " + ErrorText(error));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        bytesSent_ += static_cast<std::uint64_t>(sent);
    }
}

void SpeechDispatcherClient::Close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

#else

ClientCancel::ClientCancel() = default;

ClientCancel::~ClientCancel() = default;

void ClientCancel::Raise() { raised_ = true; }

bool ClientCancel::Raised() const { return raised_; }

int ClientCancel::Descriptor() const { return -1; }

std::unique_ptr<SpeechDispatcherClient> SpeechDispatcherClient::Connect(const Settings&, const ClientCancel*) {
    EnsureLinux();
    return nullptr;
}

std::string SpeechDispatcherClient::UserName() {
    std::string name = platform::GetEnvironmentVariable("USERNAME").value_or("");
    auto domainEnd = name.find_last_of('\\');
    return domainEnd == std::string::npos ? name : name.substr(domainEnd + 1);
}

bool SpeechDispatcherClient::WaitFor(short, Deadline) { return false; }

std::string SpeechDispatcherClient::ReadLineBefore(Deadline) { throw IOException("Speech Dispatcher is not connected"); }

void SpeechDispatcherClient::SendAll(std::string_view) {
    throw SocketException(0, "Speech Dispatcher is not connected");
}

void SpeechDispatcherClient::Close() { socket_ = -1; }

#endif

}  // namespace wembric::orvatel
