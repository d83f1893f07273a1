// The SSIP client against a fake daemon on a socket in a private runtime folder: the exact bytes
// of every exchange, the escaping of texts, message ids and the failures of a daemon that errs,
// closes or restarts.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "FakeSsipServer.h"
#include "ScopedEnvironment.h"
#include "framework/platform/Process.h"
#include "framework/speech/OrvatelSettings.h"
#include "framework/speech/ScreenReaders.h"
#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSsipServer;
using testing::ReturnsWithin;
using testing::ScopedValue;
using testing::ScopedRuntimeDir;
using testing::SsipAnswer;

// The effective user's account name, with which the naming line begins.
std::string CurrentUser() { return ::getpwuid(::geteuid())->pw_name; }

// The socket is where the daemon listens by default for this user: in its folder in the runtime
// folder, and without one (the variable unset or empty) in the cache folder, as the daemon itself
// has it. Only a user with neither has the bare path.
TEST(SpeechDispatcherClient, SocketPathIsWhereTheDaemonListensByDefault) {
    // On this platform EnsureLinux does not throw.
    EXPECT_NO_THROW(SpeechDispatcherClient::EnsureLinux());
    const std::string accountHome = ::getpwuid(::geteuid())->pw_dir;
    // Each case sets the three variables, where nullopt means unset. The rules shown are: a
    // non-empty runtime folder wins; otherwise an absolute XDG_CACHE_HOME; otherwise HOME/.cache;
    // and without HOME, the account's home folder from the password database.
    const struct {
        const char* Name;
        std::optional<std::string> Runtime, Cache, Home;
        std::string Expected;
    } cases[] = {
        {"the runtime folder", "/run/user/1000", std::nullopt, "/home/player",
         "/run/user/1000/speech-dispatcher/speechd.sock"},
        {"the runtime folder before the cache folder", "/run/user/1000", "/var/cache/player", "/home/player",
         "/run/user/1000/speech-dispatcher/speechd.sock"},
        {"no runtime folder", std::nullopt, std::nullopt, "/home/player",
         "/home/player/.cache/speech-dispatcher/speechd.sock"},
        {"an empty runtime folder variable", "", std::nullopt, "/home/player",
         "/home/player/.cache/speech-dispatcher/speechd.sock"},
        {"the cache folder XDG_CACHE_HOME names", std::nullopt, "/var/cache/player", "/home/player",
         "/var/cache/player/speech-dispatcher/speechd.sock"},
        {"an empty runtime folder variable and XDG_CACHE_HOME", "", "/var/cache/player", "/home/player",
         "/var/cache/player/speech-dispatcher/speechd.sock"},
        {"a relative XDG_CACHE_HOME", std::nullopt, "cache", "/home/player",
         "/home/player/.cache/speech-dispatcher/speechd.sock"},
        {"no HOME: the account's home folder", std::nullopt, std::nullopt, std::nullopt,
         accountHome + "/.cache/speech-dispatcher/speechd.sock"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        testing::ScopedEnvironment environment;
        environment.Set("XDG_RUNTIME_DIR", test.Runtime).Set("XDG_CACHE_HOME", test.Cache).Set("HOME", test.Home);
        // The static path and the one in the current settings must agree in every case.
        EXPECT_EQ(SpeechDispatcherClient::SocketPath(), test.Expected);
        EXPECT_EQ(SpeechDispatcherClient::CurrentSettings().SocketPath, test.Expected);
    }
}

// Without a socket at the runtime folder's path, the failure is a SocketException carrying ENOENT.
TEST(SpeechDispatcherClient, ConnectWithoutDaemonIsASocketError) {
    ScopedRuntimeDir runtime;
    try {
        SpeechDispatcherClient::Connect();
        FAIL() << "connected without a daemon";
    } catch (const SocketException& error) {
        EXPECT_EQ(error.ErrorCode(), ENOENT);
    }
}

TEST(SpeechDispatcherClient, SocketPathTooLongIsAnErrorNotATruncation) {
    ScopedRuntimeDir runtime;
    // The shortened path would name a socket that exists; the client must not reach it.
    std::string longDir = runtime.Path().string() + "/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
    std::string truncated = (longDir + "/speech-dispatcher/speechd.sock").substr(0, sizeof(sockaddr_un::sun_path) - 1);
    std::filesystem::create_directories(std::filesystem::path(truncated).parent_path());
    // A server really listens at the shortened path, so a client that truncated would connect; the
    // count of 0 below shows it did not.
    FakeSsipServer decoy(truncated);
    platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", longDir);
    try {
        SpeechDispatcherClient::Connect();
        FAIL() << "connected through a truncated path";
    } catch (const SocketException& error) {
        EXPECT_EQ(error.ErrorCode(), ENAMETOOLONG);
    }
    EXPECT_EQ(decoy.Connections(), 0);
}

TEST(SpeechDispatcherClient, NamingLine) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    client->SetClientName(OrvatelSettings::ClientName);
    // The line has the form "SET self CLIENT_NAME <user>:<client>:default" followed by CRLF.
    EXPECT_EQ(server.Received(), "SET self CLIENT_NAME " + CurrentUser() + ":OrvatelApp:default\r\n");
}

// Control characters are removed from the user name so that it cannot end the line early or slip
// in another command. Valid UTF-8 letters are kept, as the last case shows.
TEST(SpeechDispatcherClient, NamingLineIsOneLineWhateverTheUserName) {
    struct Case {
        std::string User;
        std::string Sent;
    };
    const Case cases[] = {
        {"player", "player"},
        {"pla\r\nQUIT\r\nyer", "plaQUITyer"},
        {"a\rb\nc", "abc"},
        {std::string("nul\0tab\tbell\a", 13), "nultabbell"},
        {"esc\x1b" "del\x7f", "escdel"},
        {"c1\xC2\x85" "end", "c1end"},  // NEXT LINE, a control character of its own
        {"\xC3\xA9lodie", "\xC3\xA9lodie"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeechDispatcherClient::NamingLine(c.User, "OrvatelApp"),
                  "SET self CLIENT_NAME " + c.Sent + ":OrvatelApp:default\r\n");
    }
}

// Id is what Speak returns; 0 means no message was sent.
struct SpeakCase {
    const char* Name;
    std::string Text;
    bool Interrupt;
    std::string Bytes;  // what reaches the daemon
    int32_t Id;
};

class SpeakBytes : public ::testing::TestWithParam<SpeakCase> {};

TEST_P(SpeakBytes, ReachTheDaemonExactly) {
    const auto& c = GetParam();
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    // The fake server numbers messages from 1, so the first message on a new connection gets id 1.
    EXPECT_EQ(client->Speak(c.Text, c.Interrupt), c.Id);
    EXPECT_EQ(server.Received(), c.Bytes);
    // Whatever the text held, the connection is still in step: the next command gets its answer.
    EXPECT_EQ(client->Send("CANCEL SELF\r\n", true), std::vector<std::string>{"213 OK CANCELED\r\n"});
}

// In these cases CR, LF and CRLF each become CRLF, any text line that begins with '.' gets a
// second '.', NUL bytes are dropped, invalid UTF-8 becomes U+FFFD (EF BF BD), and a text that is
// empty after this cleaning sends nothing and returns 0. An interrupt still sends CANCEL SELF. For
// example, "first\n." becomes the lines "first" and "..", then the closing ".".
INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherClient, SpeakBytes,
    ::testing::Values(
        SpeakCase{"Plain", "hello", false, "SPEAK\r\nhello\r\n.\r\n", 1},
        SpeakCase{"Interrupt", "hello", true, "CANCEL SELF\r\nSPEAK\r\nhello\r\n.\r\n", 1},
        SpeakCase{"EmptySendsNothing", "", false, "", 0},
        SpeakCase{"EmptyWithInterruptOnlySilences", "", true, "CANCEL SELF\r\n", 0},
        SpeakCase{"OnlyNulIsEmpty", std::string(1, '\0'), false, "", 0},
        SpeakCase{"DotLineDoubled", "first\n.", false, "SPEAK\r\nfirst\r\n..\r\n.\r\n", 1},
        SpeakCase{"LeadingDotDoubled", ".hidden", false, "SPEAK\r\n..hidden\r\n.\r\n", 1},
        SpeakCase{"Injection", "a\r\n.\r\nQUIT", false, "SPEAK\r\na\r\n..\r\nQUIT\r\n.\r\n", 1},
        SpeakCase{"LoneCarriageReturnIsALineBreak", "a\r.\rb", false, "SPEAK\r\na\r\n..\r\nb\r\n.\r\n", 1},
        SpeakCase{"InvalidUtf8Replaced", "a\xFF" "b", false, "SPEAK\r\na\xEF\xBF\xBD" "b\r\n.\r\n", 1},
        SpeakCase{"NulDropped", std::string("a\0b", 3), false, "SPEAK\r\nab\r\n.\r\n", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The injected QUIT stays inside the first text. The fake sees two messages and three commands,
// all on one connection.
TEST(SpeechDispatcherClient, InjectionStaysOneMessage) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    client->Speak("a\r\n.\r\nQUIT", true);
    client->Speak("next", false);
    EXPECT_EQ(server.Messages(), (std::vector<std::string>{"a\r\n..\r\nQUIT", "next"}));
    EXPECT_EQ(server.Commands(), (std::vector<std::string>{"CANCEL SELF", "SPEAK", "SPEAK"}));
    EXPECT_EQ(server.Connections(), 1);
}

struct IdCase {
    const char* Name;
    std::string Reply;  // the whole answer to the end of the message
    std::optional<int32_t> Id;
    const char* Failure;  // the failure's type when there is no id
};

class MessageIds : public ::testing::TestWithParam<IdCase> {};

// The id is taken from the first reply line after "225-", up to the next '-' or the line end.
// Surrounding blanks and a '+' sign are allowed. A non-2xx reply throws
// ProtocolViolationException, an empty or non-numeric piece throws FormatException, and anything
// above 2147483647 (int32 max) throws OverflowException.
TEST_P(MessageIds, AreTakenFromTheFirstReplyLine) {
    const auto& c = GetParam();
    ScopedRuntimeDir runtime;
    // Only the closing "." gets the case's reply; the SPEAK line gets the fake's usual answer.
    FakeSsipServer server(runtime.SocketPath(), [&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command == ".") return SsipAnswer{c.Reply};
        return std::nullopt;
    });
    auto client = SpeechDispatcherClient::Connect();
    std::string failure = "none";
    std::optional<int32_t> id;
    try {
        id = client->Speak("text", false);
    } catch (const ProtocolViolationException&) {
        failure = "protocol";
    } catch (const FormatException&) {
        failure = "format";
    } catch (const OverflowException&) {
        failure = "overflow";
    }
    EXPECT_EQ(id, c.Id);
    EXPECT_EQ(failure, c.Failure);
    // A reply of several lines is read to its final line, so the next exchange is not shifted.
    EXPECT_EQ(client->Send("CANCEL SELF\r\n", true), std::vector<std::string>{"213 OK CANCELED\r\n"});
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherClient, MessageIds,
    ::testing::Values(
        IdCase{"Daemon", "225-17\r\n225 OK MESSAGE QUEUED\r\n", 17, "none"},
        IdCase{"WhiteSpaceAndSign", "225- +42 \r\n225 OK MESSAGE QUEUED\r\n", 42, "none"},
        IdCase{"UpToTheNextDash", "225-8-9\r\n225 OK MESSAGE QUEUED\r\n", 8, "none"},
        IdCase{"LongestId", "225-2147483647\r\n225 OK\r\n", 2147483647, "none"},
        IdCase{"MoreLines", "225-5\r\n225-extra\r\n225-more\r\n225 OK MESSAGE QUEUED\r\n", 5, "none"},
        IdCase{"ErrorReply", "401 ERR MESSAGE NOT QUEUED\r\n", std::nullopt, "protocol"},
        IdCase{"NotANumber", "225-abc\r\n225 OK\r\n", std::nullopt, "format"},
        IdCase{"EmptyPiece", "225-\r\n225 OK\r\n", std::nullopt, "format"},
        IdCase{"TooLarge", "225-2147483648\r\n225 OK\r\n", std::nullopt, "overflow"},
        IdCase{"FarTooLarge", "225-99999999999999999999999\r\n225 OK\r\n", std::nullopt, "overflow"}),
    [](const auto& info) { return std::string(info.param.Name); });

// When SPEAK is refused, neither the text nor its terminator is sent, so the text's own QUIT line
// never reaches the daemon as a command.
TEST(SpeechDispatcherClient, RefusedSpeakSendsNoText) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath(), [](const std::string& command) -> std::optional<SsipAnswer> {
        if (command == "SPEAK") return SsipAnswer{"409 ERR NOT ALLOWED\r\n"};
        return std::nullopt;
    });
    auto client = SpeechDispatcherClient::Connect();
    EXPECT_THROW(client->Speak("QUIT\r\nhello", false), ProtocolViolationException);
    // Only the SPEAK line arrived; the reply to it was read before any text would have gone out.
    EXPECT_EQ(server.Received(), "SPEAK\r\n");
    EXPECT_EQ(client->Send("CANCEL SELF\r\n", true), std::vector<std::string>{"213 OK CANCELED\r\n"});
}

// Error replies to the naming line and to CANCEL SELF are not thrown; Speak still returns its id.
TEST(SpeechDispatcherClient, ErrorRepliesToOtherCommandsAreIgnored) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath(), [](const std::string& command) -> std::optional<SsipAnswer> {
        if (command != "SPEAK" && command != ".") return SsipAnswer{"500 ERR INVALID COMMAND\r\n"};
        return std::nullopt;
    });
    auto client = SpeechDispatcherClient::Connect();
    client->SetClientName("Test");
    EXPECT_EQ(client->Speak("hello", true), 1);
}

TEST(SpeechDispatcherClient, DaemonClosingMidReplyFailsAtOnce) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath(), [](const std::string& command) -> std::optional<SsipAnswer> {
        // The answer is the start of a reply line with no line end, and the second field has the
        // fake close the connection after it.
        if (command == ".") return SsipAnswer{"225-", true};
        return std::nullopt;
    });
    auto client = SpeechDispatcherClient::Connect();
    // The close shows as an IOException at once, rather than as a wait for the rest of the line.
    EXPECT_THROW(client->Speak("hello", false), IOException);
}

TEST(SpeechDispatcherClient, SendAfterTheDaemonWentAwayIsASocketErrorNotASignal) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    client->Speak("hello", false);
    server.Stop();
    // The first send may still be taken by the socket buffer; the reply can never come.
    EXPECT_ANY_THROW(client->Speak("again", false));
    try {
        client->Send("CANCEL SELF\r\n", false);
        FAIL() << "sent into a closed connection";
    } catch (const SocketException& error) {
        // Writing to the closed connection gives a SocketException with EPIPE; the process is not
        // ended by SIGPIPE.
        EXPECT_EQ(error.ErrorCode(), EPIPE);
    }
}

// The second Dispose sends nothing, so QUIT reaches the daemon only once.
TEST(SpeechDispatcherClient, DisposeSaysGoodbyeOnce) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    client->Dispose();
    client->Dispose();
    EXPECT_EQ(server.Received(), "QUIT\r\n");
}

TEST(SpeechDispatcherClient, LongTextIsSentWhole) {
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath());
    auto client = SpeechDispatcherClient::Connect();
    // Far beyond a socket buffer: only a send loop gets all of it across.
    std::string text(4 * 1024 * 1024, 'a');
    EXPECT_EQ(client->Speak(text, false), 1);
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(server.Messages()[0], text);
}

// The answers are made when their case runs: every run of this program registers the cases, and
// megabytes made up front would slow down each of its tests.
struct BoundCase {
    const char* Name;
    // Called when the case runs, not when the cases are registered.
    std::string (*Answer)();  // the whole answer to CANCEL SELF
    bool Malformed;
};

class ReplyBounds : public ::testing::TestWithParam<BoundCase> {};

// An answer past the bounds throws ProtocolViolationException and closes the connection, so the
// next Send fails with SocketException. An answer within the bounds is accepted.
TEST_P(ReplyBounds, AnswerPastTheBoundsIsMalformedAndEndsTheConnection) {
    const auto& c = GetParam();
    // Made once per run of the case, before the server starts; the handler captures it by
    // reference.
    const std::string answer = c.Answer();
    ScopedRuntimeDir runtime;
    FakeSsipServer server(runtime.SocketPath(), [&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command == "CANCEL SELF") return SsipAnswer{answer};
        return std::nullopt;
    });
    auto client = SpeechDispatcherClient::Connect();
    if (!c.Malformed) {
        EXPECT_NO_THROW(client->Send("CANCEL SELF\r\n", true));
        return;
    }
    EXPECT_THROW(client->Send("CANCEL SELF\r\n", true), ProtocolViolationException);
    EXPECT_THROW(client->Send("CANCEL SELF\r\n", true), SocketException) << "the connection was kept";
}

// Adds 18-byte continuation lines while size + 20 < target, then a 17-byte final line. The result
// lies between target − 3 and target + 14, so the ±100 cases fall clearly on each side of
// MaxReply.
std::string ReplyOfLines(std::size_t size) {
    std::string reply;
    while (reply.size() + 20 < size) reply += "213-a line of it\r\n";
    return reply + "213 OK CANCELED\r\n";
}

// MaxReplyLine counts the whole line with its CRLF. "213 " (4 bytes) plus MaxReplyLine − 6 x's
// plus CRLF (2 bytes) is exactly MaxReplyLine, and one more x is too long. The "WithoutEnd" cases
// send more than a bound without ever finishing a line or a reply.
INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherClient, ReplyBounds,
    ::testing::Values(
        BoundCase{"LongestLine", [] { return "213 " + std::string(SpeechDispatcherClient::MaxReplyLine - 6, 'x') + "\r\n"; },
                  false},
        BoundCase{"LineTooLong", [] { return "213 " + std::string(SpeechDispatcherClient::MaxReplyLine - 5, 'x') + "\r\n"; },
                  true},
        BoundCase{"LineWithoutEnd", [] { return std::string(1024 * 1024, '2'); }, true},
        BoundCase{"LongReply", [] { return ReplyOfLines(SpeechDispatcherClient::MaxReply - 100); }, false},
        BoundCase{"ReplyTooLong", [] { return ReplyOfLines(SpeechDispatcherClient::MaxReply + 100); }, true},
        BoundCase{"ReplyWithoutEnd", [] { return ReplyOfLines(6 * 1024 * 1024) + "213-"; }, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// [STARTING THE DAEMON]

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
    // Unlike the helper in the daemon tests, this one polls every 10 ms and has no default limit.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Each line is returned without its newline; a missing file gives an empty list.
std::vector<std::string> LinesOf(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// A socket file that no daemon listens on any more, as one killed outright leaves it.
void LeaveSocketFile(const std::filesystem::path& path) {
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // ASSERT_EQ here ends only this helper; the test goes on with whatever state is left.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(listener);
}

// The daemon is started to listen where the client looks for it: in the runtime folder, and
// without one in the cache folder, where the daemon's own clients look too.
TEST(SpeechDispatcherClient, StartsTheDaemonWhenItsSocketIsMissingOrLeftOver) {
    // Covers all four combinations: runtime folder or cache folder, and no socket file or a
    // leftover one.
    for (bool runtimeFolder : {true, false}) {
        for (bool leftover : {false, true}) {
            SCOPED_TRACE(runtimeFolder ? "in the runtime folder" : "in the cache folder, without a runtime folder");
            SCOPED_TRACE(leftover ? "a socket file left by a daemon that ended" : "no socket file");
            ScopedRuntimeDir runtime;
            testing::ScopedEnvironment environment;
            std::filesystem::path socket = runtime.SocketPath();
            if (!runtimeFolder) {
                environment.Unset("XDG_RUNTIME_DIR").Unset("XDG_CACHE_HOME");
                environment.Set("HOME", (runtime.Path() / "home").string());
                socket = runtime.Path() / "home" / ".cache" / "speech-dispatcher" / "speechd.sock";
                // bind and the fake server need the cache folder to exist before they can create
                // the socket in it.
                std::filesystem::create_directories(socket.parent_path());
            }
            if (leftover) LeaveSocketFile(socket);
            const auto arguments = runtime.Path() / "arguments";
            // The stand-in notes how it was started and ends; the test then opens the socket, as the
            // daemon does once it runs.
            runtime.WriteDaemonProgram("printf '%s\\n' \"$@\" > \"" + arguments.string() + ".part\"\n" +
                                       "mv \"" + arguments.string() + ".part\" \"" + arguments.string() + "\"\n");
            std::unique_ptr<FakeSsipServer> server;
            // This thread plays the daemon. Once the start program has run, it waits 100 ms and
            // then listens, so Connect has to keep waiting for the socket after the program ends.
            std::thread daemon([&] {
                if (WaitFor([&] { return std::filesystem::exists(arguments); }, 5s)) {
                    std::this_thread::sleep_for(100ms);
                    server = std::make_unique<FakeSsipServer>(socket);
                }
            });
            std::unique_ptr<SpeechDispatcherClient> client;
            EXPECT_NO_THROW(client = SpeechDispatcherClient::Connect());
            daemon.join();
            ASSERT_TRUE(client && server);
            client->Speak("heard", false);
            EXPECT_EQ(server->Messages(), std::vector<std::string>{"heard"});
            // The program is given --spawn and the very socket path the client looks for, with the
            // unix_socket method.
            EXPECT_EQ(LinesOf(arguments), (std::vector<std::string>{"--spawn", "--communication-method", "unix_socket",
                                                                     "--socket-path", socket.string()}));
        }
    }
}

struct StartFailureCase {
    const char* Name;
    std::optional<std::string> Script;  // the daemon program; none: there is no such program
    std::chrono::milliseconds Bound;
    bool WaitsOutTheBound;  // false: the failure is known before the bound
};

// Makes gtest print the case's name in failure messages instead of the raw bytes of the struct.
void PrintTo(const StartFailureCase& c, std::ostream* out) { *out << c.Name; }

class DaemonStartFailure : public ::testing::TestWithParam<StartFailureCase> {};

// Every failure ends as ENOENT in less than the bound plus 2 s. A program that fails, ends or
// hangs is waited out to the bound, while a missing program fails before half the bound.
TEST_P(DaemonStartFailure, LeavesTheSocketErrorWithinTheBound) {
    const auto& c = GetParam();
    ScopedRuntimeDir runtime;
    ScopedValue bound(SpeechDispatcherClient::SpawnTimeout, c.Bound);
    const auto pidFile = runtime.Path() / "pid";
    // The script first writes its own pid, so the test can later check that the process is gone.
    if (c.Script) runtime.WriteDaemonProgram("echo $$ > \"" + pidFile.string() + "\"\n" + *c.Script);
    std::optional<int> error;
    auto started = std::chrono::steady_clock::now();
    try {
        SpeechDispatcherClient::Connect();
    } catch (const SocketException& failure) {
        error = failure.ErrorCode();
    }
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(error, ENOENT);
    EXPECT_LT(took, c.Bound + 2s);
    if (c.WaitsOutTheBound) {
        EXPECT_GE(took, c.Bound);
    } else {
        EXPECT_LT(took, c.Bound / 2);
    }
    if (c.Script) {
        // The program ran, and whatever became of it, it does not outlive the attempt.
        auto pid = LinesOf(pidFile);
        ASSERT_EQ(pid.size(), 1u);
        // kill(pid, 0) fails only for a process that no longer exists; a zombie still counts, so
        // the client must have ended the program and reaped it.
        EXPECT_NE(::kill(std::stoi(pid[0]), 0), 0);
    }
}

// NoProgram gets a 5 s bound, but it must fail in under 2.5 s.
INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherClient, DaemonStartFailure,
    ::testing::Values(StartFailureCase{"NoProgram", std::nullopt, 5000ms, false},
                      StartFailureCase{"ProgramFails", "exit 1\n", 300ms, true},
                      StartFailureCase{"ProgramStartsNoDaemon", "exit 0\n", 300ms, true},
                      StartFailureCase{"ProgramHangs", "exec sleep 30\n", 300ms, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two programs start the daemon at the same moment: the second start program ends at once with a
// failure while the first one's daemon is still on its way. Its socket is waited for all the same.
TEST(SpeechDispatcherClient, StartProgramThatFailsIsNotTheEndOfTheWait) {
    // The start program ends at once with either status, yet the client keeps waiting for the
    // socket until SpawnTimeout (30 s here).
    for (const char* end : {"exit 1\n", "exit 0\n"}) {
        SCOPED_TRACE(end);
        ScopedRuntimeDir runtime;
        ScopedValue bound(SpeechDispatcherClient::SpawnTimeout, 30000ms);
        const auto ran = runtime.Path() / "ran";
        runtime.WriteDaemonProgram("touch \"" + ran.string() + "\"\n" + end);
        std::unique_ptr<FakeSsipServer> server;
        std::thread otherStart([&] {
            if (WaitFor([&] { return std::filesystem::exists(ran); }, 30s)) {
                // The other start's daemon opens the socket 300 ms after this start program ran,
                // well after that program has ended.
                std::this_thread::sleep_for(300ms);
                server = std::make_unique<FakeSsipServer>(runtime.SocketPath());
            }
        });
        std::unique_ptr<SpeechDispatcherClient> client;
        EXPECT_NO_THROW(client = SpeechDispatcherClient::Connect());
        otherStart.join();
        ASSERT_TRUE(client && server);
        client->Speak("heard", false);
        EXPECT_EQ(server->Messages(), std::vector<std::string>{"heard"});
    }
}

// The daemon serves the whole session after the game: it gets the game's environment without
// the game's own library folder and the window layer's settings the game made.
TEST(SpeechDispatcherClient, DaemonGetsTheEnvironmentWithoutTheGamesOwnSettings) {
    ScopedRuntimeDir runtime;
    ScopedValue bound(SpeechDispatcherClient::SpawnTimeout, 30000ms);
    const auto environment = runtime.Path() / "environment";
    runtime.WriteDaemonProgram("env > \"" + environment.string() + ".part\"\nmv \"" + environment.string() +
                               ".part\" \"" + environment.string() + "\"\n");
    const auto previousPath = platform::GetEnvironmentVariable("LD_LIBRARY_PATH");
    platform::SetEnvironmentVariable("LD_LIBRARY_PATH", "/opt/player/lib");
    // The daemon must see LD_LIBRARY_PATH exactly as it was before this call, as checked below.
    platform::AddProgramLibraryFolder("lib/");
    platform::SetEnvironmentVariable("SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR", "0");
    platform::SetEnvironmentVariable("VANTOREL_TEST_MARK", "kept");
    // The daemon comes once the start program has noted its environment.
    std::unique_ptr<FakeSsipServer> server;
    std::thread daemon([&] {
        if (WaitFor([&] { return std::filesystem::exists(environment); }, 30s)) {
            server = std::make_unique<FakeSsipServer>(runtime.SocketPath());
        }
    });
    // Connect starts the program while these values are set; they are restored only after it
    // returns.
    EXPECT_NO_THROW(SpeechDispatcherClient::Connect());
    daemon.join();
    if (previousPath) {
        platform::SetEnvironmentVariable("LD_LIBRARY_PATH", *previousPath);
    } else {
        ::unsetenv("LD_LIBRARY_PATH");
    }
    ::unsetenv("SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR");
    ::unsetenv("VANTOREL_TEST_MARK");
    auto lines = LinesOf(environment);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("LD_LIBRARY_PATH=/opt/player/lib"));
    EXPECT_TRUE(has("VANTOREL_TEST_MARK=kept"));
    EXPECT_TRUE(has("XDG_RUNTIME_DIR=" + runtime.Path().string()));
    // The window layer's setting the game made must not reach the daemon at all.
    for (const auto& line : lines) EXPECT_FALSE(line.starts_with("SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR=")) << line;
}

// [SILENT, SLOW AND STUCK DAEMONS]

struct SilenceCase {
    const char* Name;
    // rfind(c.Command, 0) == 0 is a prefix test, so an empty Command matches every command.
    std::string Command;               // the commands so answered begin with it ("" is every one)
    std::optional<std::string> Bytes;  // in place of the daemon's answer ("" never answers)
    std::chrono::milliseconds Delay;
};

void PrintTo(const SilenceCase& c, std::ostream* out) { *out << c.Name; }

class SilentDaemon : public ::testing::TestWithParam<SilenceCase> {};

// With a 200 ms Timeout, each silent or slow answer must end as TimeoutException within 1.5 s. If
// the client still hangs after 3 s, ReturnsWithin stops the server so the test can end. Afterwards
// the connection has to be closed.
TEST_P(SilentDaemon, FailsWithinTheBoundAsAnEndedConnection) {
    const auto& c = GetParam();
    ScopedRuntimeDir runtime;
    ScopedValue timeout(SpeechDispatcherClient::Timeout, 200ms);
    FakeSsipServer server(runtime.SocketPath(), [&](const std::string& command) -> std::optional<SsipAnswer> {
        if (command.rfind(c.Command, 0) != 0) return std::nullopt;
        // Starts from the daemon's usual answer with message id 1, then swaps in the case's bytes
        // and delay.
        SsipAnswer answer = FakeSsipServer::DaemonAnswer(command, 1);
        if (c.Bytes) answer.Bytes = *c.Bytes;
        answer.Delay = c.Delay;
        return answer;
    });
    auto client = SpeechDispatcherClient::Connect();
    std::string failure = "none";
    auto started = std::chrono::steady_clock::now();
    bool returned = ReturnsWithin(
        3s,
        [&] {
            try {
                client->SetClientName("Test");
                client->Speak("hello", true);
            } catch (const TimeoutException&) {
                failure = "timeout";
            } catch (const IOException&) {
                failure = "ended";
            }
        },
        [&] { server.Stop(); });
    ASSERT_TRUE(returned) << "the client kept waiting for the daemon";
    EXPECT_EQ(failure, "timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    // Nothing more goes out on a connection that timed out: it is closed.
    EXPECT_THROW(client->Send("CANCEL SELF\r\n", true), SocketException);
}

INSTANTIATE_TEST_SUITE_P(
    SpeechDispatcherClient, SilentDaemon,
    ::testing::Values(SilenceCase{"NamingNeverAnswered", "SET self CLIENT_NAME ", "", 0ms},
                      SilenceCase{"CancelNeverAnswered", "CANCEL SELF", "", 0ms},
                      SilenceCase{"MessageNeverAcknowledged", ".", "", 0ms},
                      SilenceCase{"ReplyWithoutItsFinalLine", ".", "225-1\r\n", 0ms},
                      SilenceCase{"TwoSecondsPerReply", "", std::nullopt, 2000ms}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SpeechDispatcherClient, DaemonThatTakesNoConnectionsFailsWithinTheBound) {
    ScopedRuntimeDir runtime;
    ScopedValue timeout(SpeechDispatcherClient::Timeout, 200ms);
    // A daemon that hangs never takes its waiting connections: once its queue is full, a connect
    // waits for room.
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, runtime.SocketPath().c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // With a backlog of 0, the one connection made below already fills the queue, and the listener
    // never accepts.
    ASSERT_EQ(::listen(listener, 0), 0);
    int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    std::optional<int> error;
    bool returned = ReturnsWithin(
        3s,
        [&] {
            try {
                SpeechDispatcherClient::Connect();
            } catch (const SocketException& failure) {
                error = failure.ErrorCode();
            }
        },
        [&] {
            // Only the listener's end wakes a connect that waits for room.
            ::close(listener);
            // Marked closed so that the close after ReturnsWithin does not close it a second time.
            listener = -1;
        });
    ::close(waiting);
    if (listener >= 0) ::close(listener);
    ASSERT_TRUE(returned) << "the connect kept waiting for the daemon";
    // A connect that finds the listener's queue full is expected to fail with EAGAIN within the
    // bound.
    EXPECT_EQ(error, EAGAIN);
}

}  // namespace
}  // namespace wembric::orvatel
