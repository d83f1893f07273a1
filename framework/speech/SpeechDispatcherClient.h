// A minimal client of the Speech Dispatcher daemon's text protocol (SSIP) over its Unix-domain
// socket "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock". Every command is one CR LF line; a
// reply is one or more lines "NNN-..." ending with a final line "NNN ...". One request is
// outstanding at a time: every reply is read before the next command goes out. No wait on the
// daemon lasts longer than Timeout, so a daemon that stalls cannot stall its caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wembric::orvatel {

class SpeechDispatcherClient {
public:
    // Closes the connection without saying goodbye (the program keeps it until it ends).
    ~SpeechDispatcherClient();
    SpeechDispatcherClient(const SpeechDispatcherClient&) = delete;
    SpeechDispatcherClient& operator=(const SpeechDispatcherClient&) = delete;

    // How long the client waits on the daemon: for the whole reply to a command, for room to send
    // and for a connection to be taken. Past it the call fails as if the connection had ended.
    static std::chrono::milliseconds Timeout;
    // The daemon's program, which Connect starts with "--spawn" when the daemon's socket is
    // missing; searched for on PATH unless it holds a "/".
    static std::string DaemonProgram;
    // How long Connect waits for a daemon it started to take the connection.
    static std::chrono::milliseconds SpawnTimeout;

    // Returns on Linux; elsewhere fails with PlatformNotSupportedException.
    static void EnsureLinux();
    // The daemon's socket: XDG_RUNTIME_DIR (empty when unset) + "/speech-dispatcher/speechd.sock".
    static std::string SocketPath();
    // A client connected to the daemon's socket. When no daemon listens there, DaemonProgram is
    // started and the socket waited for up to SpawnTimeout; SocketException (the connect's error)
    // when there is still no daemon.
    static std::unique_ptr<SpeechDispatcherClient> Connect();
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
    // TimeoutException when the line does not come within Timeout.
    std::string ReadLine();
    // Reads lines up to and including the reply's final line ("NNN " with a space); the whole
    // reply must come within Timeout.
    std::vector<std::string> ReadReply();
    // Says goodbye ("QUIT") and closes the connection; later calls do nothing.
    void Dispose();

    // The text as it goes on the wire inside a message: valid UTF-8 without NUL, line breaks as
    // CR LF, and a leading dot of every line doubled, so no text can end the message early.
    static std::string EscapeText(std::string_view text);
    // The message id after the first "-" of an end-of-message reply line.
    static int32_t ParseMessageId(const std::string& line);

private:
    using Deadline = std::chrono::steady_clock::time_point;

    explicit SpeechDispatcherClient(int socket);
    std::string ReadLineBefore(Deadline deadline);
    void SendAll(std::string_view bytes);
    void Close();

    int socket_ = -1;
    std::string received_;  // bytes read from the socket that no line has taken yet
    bool disposed_ = false;
};

}  // namespace wembric::orvatel
