// A minimal client of the Speech Dispatcher daemon's text protocol (SSIP) over its Unix-domain
// socket "<runtime folder>/speech-dispatcher/speechd.sock" (see SocketPath). Every command is one
// CR LF line; a reply is one or more lines "NNN-..." ending with a final line "NNN ...". One
// request is outstanding at a time: every reply is read before the next command goes out. No wait
// on the daemon lasts longer than Timeout, and a reply is bounded in size, so a daemon that stalls
// or talks without end cannot hold or fill its caller; a ClientCancel ends any wait at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wembric::orvatel {

// Ends, from another thread, every wait on the daemon of the clients made with it: once raised,
// their waits fail at once with IOException.
class ClientCancel {
public:
    ClientCancel();
    ~ClientCancel();
    ClientCancel(const ClientCancel&) = delete;
    ClientCancel& operator=(const ClientCancel&) = delete;

    // Ends the waits; they stay ended.
    void Raise();
    bool Raised() const;
    // Readable once raised (-1 where there is no such descriptor).
    int Descriptor() const;

private:
    int pipe_[2] = {-1, -1};
    std::atomic<bool> raised_{false};
};

class SpeechDispatcherClient {
public:
    // Where and how a client reaches the daemon; taken from the class-wide settings when a client
    // is made, so a thread that connects later does not read them while a test changes them.
    struct Settings {
        std::string SocketPath;
        std::string DaemonProgram;
        std::chrono::milliseconds Timeout;
        std::chrono::milliseconds SpawnTimeout;
    };

    // Closes the connection without saying goodbye (the program keeps it until it ends).
    ~SpeechDispatcherClient();
    SpeechDispatcherClient(const SpeechDispatcherClient&) = delete;
    SpeechDispatcherClient& operator=(const SpeechDispatcherClient&) = delete;

    // How long the client waits on the daemon: for the whole reply to a command, for a whole
    // command or text to be taken and for a connection to be taken. Past it the call fails as if
    // the connection had ended. A daemon that answers each reply within 2 s is slow, not dead.
    static std::chrono::milliseconds Timeout;
    // The longest reply line and the longest whole reply; past them the answer is malformed
    // (ProtocolViolationException) and the connection ends.
    static constexpr std::size_t MaxReplyLine = 4 * 1024;
    static constexpr std::size_t MaxReply = 32 * 1024;
    // The daemon's program, which Connect starts with "--spawn" when the daemon's socket is
    // missing; searched for on PATH unless it holds a "/".
    static std::string DaemonProgram;
    // How long Connect waits for a daemon it started to take the connection. The start program
    // ending, whatever its exit code, does not end the wait: a daemon started by someone else at
    // the same moment comes within it too.
    static std::chrono::milliseconds SpawnTimeout;

    // The class-wide settings and the socket path as they are now.
    static Settings CurrentSettings();

    // Returns on Linux; elsewhere fails with PlatformNotSupportedException.
    static void EnsureLinux();
    // The daemon's socket, where the daemon listens by default for this user:
    // "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"; when XDG_RUNTIME_DIR is unset or empty,
    // the same in the user's cache folder (XDG_CACHE_HOME or "<home>/.cache"); only a user with
    // neither has "/speech-dispatcher/speechd.sock".
    static std::string SocketPath();
    // A client connected to the daemon's socket. When no daemon listens there, DaemonProgram is
    // started and the socket waited for up to SpawnTimeout; SocketException (the connect's error)
    // when there is still no daemon.
    static std::unique_ptr<SpeechDispatcherClient> Connect();
    // Connect with the given settings; the cancel, when given, ends the connect's waits and every
    // later wait of the client (IOException).
    static std::unique_ptr<SpeechDispatcherClient> Connect(const Settings& settings, const ClientCancel* cancel);
    // The name of the user the program runs as, without any domain part.
    static std::string UserName();

    // Names this connection "<user>:<client>:default" with NamingLine.
    void SetClientName(const std::string& client);
    // "SET self CLIENT_NAME <user>:<client>:default" and CR LF; the user name goes without its
    // control characters (CR and LF among them), so it cannot end the line early.
    static std::string NamingLine(const std::string& user, const std::string& client);
    // Queues the text, after cancelling this client's speech when interrupt is set. Returns the
    // daemon's message id, 0 when there was no text to speak.
    int32_t Speak(const std::string& text, bool interrupt);
    // Sends a command; with readReply, returns the lines of its whole reply, else nothing.
    std::vector<std::string> Send(const std::string& command, bool readReply);
    // The next reply line, its LF included. IOException when the connection ends first,
    // TimeoutException when the line does not come within Timeout, ProtocolViolationException when
    // it is longer than MaxReplyLine.
    std::string ReadLine();
    // Reads lines up to and including the reply's final line ("NNN " with a space); the whole
    // reply must come within Timeout and hold at most MaxReply bytes.
    std::vector<std::string> ReadReply();
    // Says goodbye ("QUIT") and closes the connection; later calls do nothing.
    void Dispose();
    // How many bytes have been written to the daemon over this connection. A request that failed
    // without moving it never reached the daemon; once it moved, the daemon may have taken the
    // whole request.
    std::uint64_t BytesSent() const { return bytesSent_; }

    // The text as it goes on the wire inside a message: valid UTF-8 without NUL, line breaks as
    // CR LF, and a leading dot of every line doubled, so no text can end the message early.
    static std::string EscapeText(std::string_view text);
    // The message id after the first "-" of an end-of-message reply line.
    static int32_t ParseMessageId(const std::string& line);

private:
    using Deadline = std::chrono::steady_clock::time_point;

    SpeechDispatcherClient(int socket, std::chrono::milliseconds timeout, const ClientCancel* cancel);
    std::string ReadLineBefore(Deadline deadline);
    void SendAll(std::string_view bytes);
    // Waits until the socket can be read (or written); false when the deadline passes first.
    bool WaitFor(short events, Deadline deadline);
    void Close();

    int socket_ = -1;
    std::chrono::milliseconds timeout_;
    const ClientCancel* cancel_ = nullptr;
    std::string received_;  // bytes read from the socket that no line has taken yet
    std::uint64_t bytesSent_ = 0;
    bool disposed_ = false;
};

}  // namespace wembric::orvatel
