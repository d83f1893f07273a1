// Speech through the real Speech Dispatcher daemon. The test runs its own daemon with a private
// configuration: the espeak-ng module, audio written by ALSA's file device into a file (no sound
// card needed), its own runtime folder; it stops the daemon by its pid.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "FakeSsipServer.h"
#include "ScopedEnvironment.h"
#include "framework/platform/Process.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/SpeechExceptions.h"

// Declared so that posix_spawn can hand the test's current environment, including its runtime
// folder, to the daemon.
extern char** environ;

namespace wembric::orvatel {
namespace {

using namespace std::chrono_literals;
using testing::ScopedRuntimeDir;

// Splits PATH on ':' and returns the first "<dir>/<name>" that is executable, or an empty path
// when there is none. Without PATH, "/usr/bin:/bin" is searched. An empty piece gives a bare name,
// which is looked up relative to the current folder.
std::filesystem::path FindProgram(const std::string& name) {
    std::string path = platform::GetEnvironmentVariable("PATH").value_or("/usr/bin:/bin");
    // The loop runs while start <= size so that a trailing colon still yields an empty last piece.
    // For example, "/usr/bin:" gives "/usr/bin" and then "". After the last piece, start becomes
    // size + 1 and the loop ends.
    for (std::size_t start = 0; start <= path.size();) {
        auto end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::filesystem::path candidate = std::filesystem::path(path.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 15s) {
    // Polls every 20 ms and returns false only once the deadline has passed with the condition
    // still false.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Returns 0 while the audio file does not exist yet, so waits can poll from before the daemon
// creates it; any size above 0 means speech was rendered.
std::uintmax_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The daemon's configuration in a folder of its own: the espeak-ng module, audio written by
// ALSA's file device into the given file, logs beside it, no shutdown while idle.
void WriteConfiguration(const std::filesystem::path& home, const std::filesystem::path& audio) {
    std::filesystem::create_directories(home / "modules");
    std::filesystem::create_directories(home / "logs");
    std::ofstream(home / "modules" / "espeak-ng.conf") << "EspeakIndexing 1\n";
    // The ALSA file device writes raw samples into the audio file, so no sound card is involved.
    // Timeout 0 is given here and again on the command line.
    std::ofstream(home / "speechd.conf") << "LogLevel 3\n"
                                         << "LogDir \"" << (home / "logs").string() << "\"\n"
                                         << "Timeout 0\n"
                                         << "AudioOutputMethod \"alsa\"\n"
                                         << "AudioALSADevice \"file:FILE=" << audio.string() << ",FORMAT=raw\"\n"
                                         << "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                         << "DefaultModule espeak-ng\n";
}

// A missing daemon program makes each test that uses it fail with this message; the test is not
// skipped.
std::filesystem::path DaemonProgram() {
    auto program = FindProgram("speech-dispatcher");
    if (program.empty()) throw std::runtime_error("speech-dispatcher is not installed (tools/install-deps.sh --test)");
    return program;
}

// One speech-dispatcher process with its own configuration and audio file, listening where it
// does by default: in the runtime folder, or without one in the cache folder. It is ready once
// its socket is at the given path and takes the client's connection.
class SpeechDaemon {
public:
    // The default socket argument is evaluated at each construction, so it follows whatever
    // environment the test has set just before.
    SpeechDaemon(const std::filesystem::path& runtime, const std::string& name,
                 const std::filesystem::path& socket = SpeechDispatcherClient::SocketPath())
        : home_(runtime / name), audio_(home_ / "speech.raw") {
        WriteConfiguration(home_, audio_);
        auto program = DaemonProgram();
        std::vector<std::string> arguments = {program.string(), "--run-single", "--config-dir", home_.string(),
                                              "--timeout", "0", "--log-dir", (home_ / "logs").string()};
        std::vector<char*> argv;
        // argv points into the strings held by arguments, which stay alive until posix_spawn has
        // copied them.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The daemon finds its socket folder through the environment, which the test has set.
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start speech-dispatcher");
        }
        // The probe uses the client's own settings with only the socket replaced, so it also works
        // when the daemon listens in the cache folder.
        auto settings = SpeechDispatcherClient::CurrentSettings();
        settings.SocketPath = socket.string();
        // A socket file can exist before the daemon accepts connections, so readiness needs a
        // successful connect. The probe connection is not kept.
        bool ready = WaitFor([&] {
            if (!std::filesystem::exists(socket)) return false;
            try {
                SpeechDispatcherClient::Connect(settings, nullptr);
                return true;
            } catch (const SocketException&) {
                return false;
            }
        });
        if (!ready) {
            // A throwing constructor runs no destructor, so the spawned process is stopped here;
            // otherwise it would outlive the test.
            Stop();
            throw std::runtime_error("speech-dispatcher did not open its socket");
        }
    }

    ~SpeechDaemon() { Stop(); }

    // Sends SIGTERM and polls waitpid with WNOHANG for up to 10 s. If the process is still there,
    // it is killed with SIGKILL and reaped with a blocking waitpid. Setting pid_ to 0 makes a
    // second Stop, such as the destructor's after a failed start, do nothing.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 10s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = 0;
    }

    const std::filesystem::path& Audio() const { return audio_; }

private:
    std::filesystem::path home_;
    std::filesystem::path audio_;
    // 0 means there is no process to stop.
    pid_t pid_ = 0;
};

TEST(SpeechDaemon, ClientSpeaksAndCancels) {
    ScopedRuntimeDir runtime;
    SpeechDaemon daemon(runtime.Path(), "daemon");
    auto client = SpeechDispatcherClient::Connect();
    client->SetClientName("VantorelTest");
    // Message ids are positive and grow from one message to the next, as checked below.
    int32_t first = client->Speak("Hello from the speech test.", false);
    EXPECT_GT(first, 0);
    EXPECT_TRUE(WaitFor([&] { return FileSize(daemon.Audio()) > 0; })) << "no audio was rendered";
    // Forty letters, then a line that starts with a dot; the client has to escape that dot for the
    // daemon to take the text as one message.
    int32_t second = client->Speak(std::string(40, 'a') + "\n. a line that starts with a dot", true);
    EXPECT_GT(second, first);
    // Send with true waits for the reply; 213 is the daemon's answer to CANCEL SELF.
    auto reply = client->Send("CANCEL SELF\r\n", true);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].substr(0, 4), "213 ");
    client->Dispose();
}

TEST(SpeechDaemon, SpeechFindsTheDaemonAndFollowsItsRestart) {
    ScopedRuntimeDir runtime;
    Speech::ResetForTests();
    auto daemon = std::make_unique<SpeechDaemon>(runtime.Path(), "first");
    std::vector<ScreenReaderSwitchedEventArgs> switches;
    // Every switch the output reports is recorded, so the restart can be shown to report none.
    auto token = Speech::ScreenReaderSwitched.Subscribe([&](ScreenReaderSwitchedEventArgs args) { switches.push_back(args); });

    Speech::Speak("The game speaks.");
    EXPECT_EQ(Speech::Output().CurrentType(), ScreenReaderType::SpeechDispatcher);
    EXPECT_TRUE(WaitFor([&] { return FileSize(daemon->Audio()) > 0; })) << "no audio was rendered";
    Speech::Output().CurrentScreenReader()->Stop();

    // The first daemon is stopped before the second one starts in its own folder. The second
    // daemon has a fresh audio file, so a size above 0 proves it was the one that spoke.
    daemon.reset();
    daemon = std::make_unique<SpeechDaemon>(runtime.Path(), "second");
    Speech::Speak("Spoken again after the restart.", false);
    EXPECT_TRUE(WaitFor([&] { return FileSize(daemon->Audio()) > 0; })) << "no audio after the restart";
    // Exactly one switch, from Non to SpeechDispatcher, made at the first utterance; following the
    // restart reports nothing.
    EXPECT_EQ(switches, (std::vector<ScreenReaderSwitchedEventArgs>{{ScreenReaderType::Non, ScreenReaderType::SpeechDispatcher}}));

    // Unsubscribing before the reset keeps the handler, which captures the local vector, from
    // being called after the vector is gone.
    Speech::ScreenReaderSwitched.Unsubscribe(token);
    Speech::ResetForTests();
}

// A daemon that the client started, with a private configuration found through
// XDG_CONFIG_HOME; stopped by the pid it writes into its folder ("speech-dispatcher") in the
// runtime folder, or in the cache folder when there is none.
class StartedDaemon {
public:
    explicit StartedDaemon(const std::filesystem::path& runtime, const std::filesystem::path& pidFolder = {})
        : home_(runtime / "config"), previousHome_(platform::GetEnvironmentVariable("XDG_CONFIG_HOME")),
          pidFile_((pidFolder.empty() ? runtime : pidFolder) / "speech-dispatcher" / "pid" / "speech-dispatcher.pid") {
        WriteConfiguration(home_ / "speech-dispatcher", Audio());
        // The earlier XDG_CONFIG_HOME is kept in previousHome_ and put back, or unset, by the
        // destructor.
        platform::SetEnvironmentVariable("XDG_CONFIG_HOME", home_.string());
    }

    ~StartedDaemon() {
        // If no daemon was ever started there is no pid file, nothing is read and nothing is
        // killed.
        std::ifstream file(pidFile_);
        pid_t pid = 0;
        if (file >> pid && pid > 0) {
            ::kill(pid, SIGTERM);
            // A process that has ended but has not been reaped still answers kill(pid, 0), so its
            // state in /proc decides instead. Only after 10 s without ending is it killed with
            // SIGKILL.
            if (!WaitFor([&] { return ::kill(pid, 0) != 0 || IsZombie(pid); }, 10s)) ::kill(pid, SIGKILL);
        }
        if (previousHome_) {
            platform::SetEnvironmentVariable("XDG_CONFIG_HOME", *previousHome_);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    std::filesystem::path Audio() const { return home_ / "speech.raw"; }

private:
    // In /proc/<pid>/stat the state letter comes two characters after the last ')', which closes
    // the command name. rfind is used because the name itself may contain ')'. For example, "123
    // (speech) Z" has ')' at 11, so the letter is line[13], 'Z'. An unreadable file gives an empty
    // line and false.
    static bool IsZombie(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        auto end = line.rfind(')');
        return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z';
    }

    std::filesystem::path home_;
    std::optional<std::string> previousHome_;
    std::filesystem::path pidFile_;
};

TEST(SpeechDaemon, FirstUtteranceStartsTheDaemonWhenNoneRuns) {
    ScopedRuntimeDir runtime;
    // For the life of the test the client starts the real speech-dispatcher found on PATH.
    testing::ScopedValue program(SpeechDispatcherClient::DaemonProgram, DaemonProgram().string());
    StartedDaemon daemon(runtime.Path());
    // The reset comes after XDG_CONFIG_HOME is set, so the output made by the next Speak starts
    // its daemon with the private configuration.
    Speech::ResetForTests();
    Speech::Speak("Spoken by the daemon the game started.");
    EXPECT_EQ(Speech::Output().CurrentType(), ScreenReaderType::SpeechDispatcher);
    EXPECT_TRUE(WaitFor([&] { return FileSize(daemon.Audio()) > 0; })) << "no audio was rendered";
    Speech::ResetForTests();
}


// An account whose session has no runtime folder: its daemon listens in its cache folder, and the
// game finds it there.
TEST(SpeechDaemon, WithoutARuntimeFolderTheDaemonIsFoundInTheCacheFolder) {
    // Runs once with XDG_CACHE_HOME naming the cache folder and once without it, so that
    // HOME/.cache is used.
    for (bool cacheVariable : {false, true}) {
        SCOPED_TRACE(cacheVariable ? "the cache folder XDG_CACHE_HOME names" : "the home folder's cache folder");
        ScopedRuntimeDir runtime;
        testing::ScopedEnvironment environment;
        const auto home = runtime.Path() / "home";
        const auto cache = cacheVariable ? runtime.Path() / "cache" : home / ".cache";
        std::filesystem::create_directories(home);
        // Without a runtime folder the daemon's sound library keeps its own in the temporary folder:
        // the test's, which goes with it.
        environment.Unset("XDG_RUNTIME_DIR").Set("HOME", home.string()).Set("TMPDIR", runtime.Path().string());
        // A value of nullopt unsets the variable, which leaves HOME/.cache as the cache folder.
        environment.Set("XDG_CACHE_HOME", cacheVariable ? std::optional(cache.string()) : std::nullopt);
        // The socket is given explicitly, so the readiness probe waits at the cache-folder path
        // and not at the default one.
        SpeechDaemon daemon(runtime.Path(), "daemon", cache / "speech-dispatcher" / "speechd.sock");
        // Connect with no arguments has to reach the same cache-folder socket from the environment
        // alone.
        auto client = SpeechDispatcherClient::Connect();
        client->SetClientName("VantorelTest");
        EXPECT_GT(client->Speak("Heard without a runtime folder.", false), 0);
        EXPECT_TRUE(WaitFor([&] { return FileSize(daemon.Audio()) > 0; })) << "no audio was rendered";
        client->Dispose();
    }
}

TEST(SpeechDaemon, WithoutARuntimeFolderTheDaemonTheGameStartsListensInTheCacheFolder) {
    ScopedRuntimeDir runtime;
    testing::ScopedValue program(SpeechDispatcherClient::DaemonProgram, DaemonProgram().string());
    testing::ScopedEnvironment environment;
    const auto cache = runtime.Path() / "home" / ".cache";
    std::filesystem::create_directories(runtime.Path() / "home");
    environment.Unset("XDG_RUNTIME_DIR").Unset("XDG_CACHE_HOME").Set("HOME", (runtime.Path() / "home").string());
    environment.Set("TMPDIR", runtime.Path().string());
    // Without a runtime folder the daemon writes its pid under the cache folder, so that is where
    // the destructor looks for it.
    StartedDaemon daemon(runtime.Path(), cache);
    Speech::ResetForTests();
    Speech::Speak("Spoken by the daemon the game started in the cache folder.");
    EXPECT_EQ(Speech::Output().CurrentType(), ScreenReaderType::SpeechDispatcher);
    EXPECT_TRUE(WaitFor([&] { return FileSize(daemon.Audio()) > 0; })) << "no audio was rendered";
    // The daemon the game started listens at the cache-folder path that clients look for.
    EXPECT_TRUE(std::filesystem::exists(cache / "speech-dispatcher" / "speechd.sock"));
    Speech::ResetForTests();
}

}  // namespace
}  // namespace wembric::orvatel
