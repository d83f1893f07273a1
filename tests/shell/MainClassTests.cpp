#include "shell/MainClass.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "framework/core/AudioEngineLink.h"
#include "framework/platform/WindowSystem.h"
#include "framework/sound/Sound.h"
#include "game/storage/DataStorage.h"
#include "shared/manifest/StateWriter.h"
#include "shell/Game1.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::Version;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

std::exception_ptr NestedFailure() {
    try {
        try {
            throw std::logic_error("inner cause");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer failure"));
        }
    } catch (...) {
        return std::current_exception();
    }
}

using MainClassTest = ShellTest;

TEST_F(MainClassTest, TheErrorLogHoldsTheSystemAndTheWholeFailureUnderTheLocalTime) {
    MainClass::ExceptionIntoFile(NestedFailure(), LocalTime(2024, 3, 5, 7, 8, 9));
    fs::path log = "userData/errorLogs/error 2024_03_05 07-08-09.log";
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(ReadText(log), "Operating system: " + MainClass::OperatingSystemDescription() +
                                 "\r\n\r\nstd::runtime_error: outer failure\n ---> std::logic_error: inner cause"
                                 "\n   --- End of inner exception stack trace ---");
    EXPECT_EQ(MainClass::OperatingSystemDescription().rfind("Linux ", 0), 0u);
}

// A failure logged in the same second as another (a fatal error, then the speech outage met while
// telling it) gets a name of its own: the first log, the one that says why, is never replaced.
TEST_F(MainClassTest, FailuresInOneSecondKeepALogEachTheFirstUnderThePlainName) {
    auto time = LocalTime(2024, 12, 31, 23, 59, 59);
    MainClass::ExceptionIntoFile(std::make_exception_ptr(std::runtime_error("first")), time);
    MainClass::ExceptionIntoFile(std::make_exception_ptr(std::out_of_range("second")), time);
    MainClass::ExceptionIntoFile(std::make_exception_ptr(std::length_error("third")), time);
    const std::pair<const char*, const char*> expected[] = {
        {"error 2024_12_31 23-59-59.log", "std::runtime_error: first"},
        {"error 2024_12_31 23-59-59 (2).log", "std::out_of_range: second"},
        {"error 2024_12_31 23-59-59 (3).log", "std::length_error: third"},
    };
    for (const auto& [name, failure] : expected) {
        SCOPED_TRACE(name);
        fs::path log = fs::path("userData/errorLogs") / name;
        ASSERT_TRUE(fs::exists(log));
        EXPECT_NE(ReadText(log).find(failure), std::string::npos) << ReadText(log);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("userData/errorLogs"), fs::directory_iterator()), 3);
}

// Threads that fail together in one second (the fatal handler and the speech thread) each keep
// their log.
TEST_F(MainClassTest, FailuresLoggedAtOnceFromManyThreadsKeepALogEach) {
    auto time = LocalTime(2025, 1, 2, 3, 4, 5);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, time] {
            MainClass::ExceptionIntoFile(std::make_exception_ptr(std::runtime_error("failure " + std::to_string(i))),
                                         time);
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> told;
    for (const auto& entry : fs::directory_iterator("userData/errorLogs")) {
        std::string text = ReadText(entry.path());
        told.insert(text.substr(text.find("failure ")));
    }
    EXPECT_EQ(told.size(), 8u);
}

TEST_F(MainClassTest, TheManifestGivesTheTitleAndTheVersionOfEverySave) {
    struct Case {
        const char* Name;
        std::optional<Version> GameVersion;
        bool Damaged;
        bool Loaded;
        std::string Title;
        Version Current;
    };
    const Case cases[] = {
        {"version 2.0.1", Version(2, 0, 1), false, true, "Vantorel v2.0.1", Version(2, 0, 1)},
        {"no version", std::nullopt, false, true, "Vantorel v", Version(0, 0, 0)},
        {"damaged", Version(2, 0, 1), true, false, "", Version(0, 0, 0)},
        {"missing", std::nullopt, false, false, "", Version(0, 0, 0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        fs::remove_all("data/state.dat");
        if (std::string(test.Name) != "missing") {
            tarnovia::State state;
            state.game_version = test.GameVersion;
            auto bytes = tarnovia::StateWriter::Write(state, {});
            if (test.Damaged) bytes.back() ^= 0x01;
            std::ofstream("data/state.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        DataStorage::ResetForTests();
        Windows->Title.clear();
        Game1 game;
        EXPECT_EQ(MainClass::LoadState(game), test.Loaded);
        EXPECT_EQ(game.Title.value_or(""), test.Title);
        EXPECT_EQ(Windows->Title, test.Title);
        EXPECT_EQ(DataStorage::CurrentVersion, test.Current);
    }
}

// The window layer (video and events) starts before the audio engine opens its device: the device's
// thread would otherwise run inside the window layer's shared state while it is being set up. The
// whole start-up runs in a child process, on a window layer that notes whether the engine was up
// when it was initialised and ends the child at its first message box or event poll: with no
// install manifest in the test program's folder, that is the "Critical error" box.
class StartOrderWindows : public wembric::testing::FakeWindowSystem {
public:
    bool Init() override {
        engineAtInit_ = wembric::AudioEngineLink::Exists();
        return FakeWindowSystem::Init();
    }
    void ShowSimpleMessageBox(const char*, const char*) override { End(); }
    bool PollEvent(wembric::platform::WindowEvent&) override { End(); }

private:
    // 0: the window layer first, then the engine; 4: the engine was up before; 5: never started.
    [[noreturn]] void End() const {
        if (engineAtInit_) std::_Exit(4);
        std::_Exit(wembric::AudioEngineLink::Exists() ? 0 : 5);
    }
    bool engineAtInit_ = false;
};

void StartOnStartOrderWindows() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    wembric::Sound::ResetForTests();
    wembric::platform::SetWindowSystem(std::make_shared<StartOrderWindows>());
    char name[] = "Vantorel";
    char* arguments[] = {name, nullptr};
    MainClass::Main(1, arguments);
}

TEST_F(MainClassTest, TheWindowLayerStartsBeforeTheAudioEngineOpensItsDevice) {
    EXPECT_EXIT(StartOnStartOrderWindows(), ::testing::ExitedWithCode(0), "");
}

// The restart, in a child process: a program file that cannot be run as it is gets read, write and
// execute for its owner added to what it had (one that can keeps its mode: an installed copy is
// often not the player's to change), and is started again from the program folder; the process
// ends at once with code 0. The new process inherits no descriptor beyond standard input, output and error, not
// even one a library left open without close-on-exec.
TEST_F(MainClassTest, RestartStartsTheProgramAgainAndEndsThisProcess) {
    struct Case {
        fs::perms Before;
        fs::perms After;
    };
    const Case cases[] = {
        {fs::perms(0640), fs::perms(0740)},
        {fs::perms(0755), fs::perms(0755)},
        {fs::perms(0600), fs::perms(0700)},
        {fs::perms(0505), fs::perms(0505)},
        {fs::perms(0500), fs::perms(0500)},
    };
    fs::path program = Folder / "Vantorel";
    fs::path descriptors = Folder / "descriptors";
    fs::path marker = Folder / "restarted";
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Before));
        fs::remove(marker);
        fs::remove(descriptors);
        fs::remove(program);
        // Every descriptor open at the start is listed, but for the script, which the shell keeps
        // open, and the listing's own, gone once the list is made.
        std::ofstream(program) << "#!/bin/sh\nset -- /proc/$$/fd/*\nfor fd do\n  [ -L \"$fd\" ] || continue\n"
                               << "  [ \"$(readlink \"$fd\")\" = \"$(readlink -f \"$0\")\" ] || echo \"${fd##*/}\" >>\""
                               << descriptors.string() << "\"\ndone\ntouch \"" << marker.string() << "\"\n";
        fs::permissions(program, test.Before, fs::perm_options::replace);
        EXPECT_EXIT(
            {
                fs::current_path(Folder);
                // A descriptor left open as some libraries leave theirs.
                if (::open("/dev/null", O_RDONLY) < 0) std::_Exit(3);
                Game1::InstanceLock = std::make_unique<wembric::GameInstance>("VantorelRestartTest");
                MainClass::RestartGame();
            },
            ::testing::ExitedWithCode(0), "");
        for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(fs::exists(marker));
        EXPECT_EQ(ReadText(descriptors), "0\n1\n2\n");
        EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, test.After);
    }
}

}  // namespace
}  // namespace vantorel::testing
