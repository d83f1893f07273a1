#include "shell/MainClass.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "ShellTestSupport.h"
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

TEST_F(MainClassTest, TwoFailuresInOneSecondLeaveOneLogTheLaterOne) {
    auto time = LocalTime(2024, 12, 31, 23, 59, 59);
    MainClass::ExceptionIntoFile(std::make_exception_ptr(std::runtime_error("first")), time);
    MainClass::ExceptionIntoFile(std::make_exception_ptr(std::out_of_range("second")), time);
    int logs = 0;
    for (const auto& entry : fs::directory_iterator("userData/errorLogs")) {
        ++logs;
        EXPECT_EQ(entry.path().filename(), "error 2024_12_31 23-59-59.log");
        EXPECT_NE(ReadText(entry.path()).find("std::out_of_range: second"), std::string::npos);
    }
    EXPECT_EQ(logs, 1);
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

// The restart, in a child process: the program file is made owner-only and started again from the
// program folder, and the process ends at once with code 0.
TEST_F(MainClassTest, RestartStartsTheProgramAgainAndEndsThisProcess) {
    fs::path program = Folder / "Vantorel";
    std::ofstream(program) << "#!/bin/sh\ntouch \"" << (Folder / "restarted").string() << "\"\n";
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    EXPECT_EXIT(
        {
            fs::current_path(Folder);
            Game1::InstanceLock = std::make_unique<wembric::GameInstance>("VantorelRestartTest");
            MainClass::RestartGame();
        },
        ::testing::ExitedWithCode(0), "");
    for (int i = 0; i < 200 && !fs::exists(Folder / "restarted"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(fs::exists(Folder / "restarted"));
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace vantorel::testing
