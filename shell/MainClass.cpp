#include "shell/MainClass.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "framework/core/Game.h"
#include "framework/core/Utils.h"
#include "framework/input/GameWindow.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/Process.h"
#include "framework/platform/SystemInfo.h"
#include "framework/platform/WindowSystem.h"
#include "framework/sound/Sound.h"
#include "framework/speech/OrvatelSettings.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shared/manifest/State.h"
#include "shared/updater/Updater.h"
#include "shell/Game1.h"

extern char** environ;

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// "Type: message" of one failure; a failure thrown with a nested cause is named by its own type.
std::string DescribeOne(std::exception_ptr failure) {
    static const std::string wrapper = "std::_Nested_exception<";
    std::string text = wembric::Utils::Describe(failure);
    std::size_t end = text.find(">: ");
    if (text.rfind(wrapper, 0) != 0 || end == std::string::npos) return text;
    return text.substr(wrapper.size(), end - wrapper.size()) + text.substr(end + 1);
}

}  // namespace

int MainClass::Main(int, char**) {
    try {
        fs::current_path(wembric::platform::ProgramFolder());
        wembric::Utils::FatalErrorCallback = [](std::exception_ptr failure) { ExceptionIntoFile(failure); };
        // Speech lost to a daemon that is down or silent is logged; the game goes on.
        wembric::Speech::FailureCallback = [](std::exception_ptr failure) { ExceptionIntoFile(failure); };
        wembric::Game::AddNativeLibraryPath(LibraryFolder);
        wembric::orvatel::OrvatelSettings::LibraryDirectory = LibraryFolder;
        tarnovia::Updater::DeleteTempDirectory();
        wembric::Sound::LoadOptions.BasePath = SoundsFolder;
        wembric::Sound::LoadOptions.Encrypted = true;
        RunGame();
    } catch (...) {
        wembric::Utils::RaiseUnhandled(std::current_exception());
    }
    wembric::platform::ExitProcess(1);
}

void MainClass::RunGame() {
    // The game object lives until the process ends inside its run loop.
    static std::unique_ptr<Game1> game;
    game = std::make_unique<Game1>();
    // The audio engine opens its device (and the device's thread) only now that the window layer's
    // video and events are up: SDL's shared state is set up by then.
    wembric::Sound::FmodSystem();
    if (!LoadState(*game)) {
        wembric::Utils::TellPlayer("Critical error", "Files of the game are corrupted! Please redownload the game.");
        wembric::platform::ExitProcess(0);
    }
    game->Initialize();
    Globals::Game = game.get();
    game->Run();
}

bool MainClass::LoadState(Game1& game) {
    if (!fs::exists(StatePath)) return false;
    try {
        tarnovia::State state = tarnovia::State::Load(StatePath);
        game.Title = "Vantorel v" + (state.game_version ? state.game_version->ToString() : "");
        if (game.Window && game.Window->Handle) {
            wembric::platform::Sdl3().SetWindowTitle(game.Window->Handle, game.Title->c_str());
        }
        // A manifest without a version leaves the current version as it is, so that the player's
        // own save is never refused for it.
        if (state.game_version) DataStorage::CurrentVersion = *state.game_version;
        return true;
    } catch (...) {
        return false;
    }
}

void MainClass::ExceptionIntoFile(std::exception_ptr failure) {
    std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    ExceptionIntoFile(failure, localTime);
}

void MainClass::ExceptionIntoFile(std::exception_ptr failure, const std::tm& localTime) {
    fs::create_directories(ErrorLogFolder);
    wembric::platform::AtomicFile::WriteAllText(ReserveErrorLog(localTime), ErrorLogText(failure));
}

fs::path MainClass::ReserveErrorLog(const std::tm& localTime) {
    // The name is taken by creating the file, which only one writer can do; the log then replaces
    // the empty file whole.
    for (int number = 1; number <= MaxErrorLogsASecond; ++number) {
        fs::path path = fs::path(ErrorLogFolder) / ErrorLogName(localTime, number);
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            ::close(descriptor);
            return path;
        }
        if (errno != EEXIST) {
            throw fs::filesystem_error("The error log cannot be created", path,
                                       std::error_code(errno, std::generic_category()));
        }
    }
    throw fs::filesystem_error("Too many error logs in one second", fs::path(ErrorLogFolder),
                               std::make_error_code(std::errc::file_exists));
}

std::string MainClass::ErrorLogName(const std::tm& localTime, int number) {
    char name[64];
    std::strftime(name, sizeof(name), "error %Y_%m_%d %H-%M-%S", &localTime);
    std::string text = name;
    if (number > 1) text += " (" + std::to_string(number) + ")";
    return text + ".log";
}

std::string MainClass::ErrorLogText(std::exception_ptr failure) {
    return "Operating system: " + OperatingSystemDescription() + "\r\n\r\n" + FailureText(failure);
}

std::string MainClass::FailureText(std::exception_ptr failure) {
    std::string text = DescribeOne(failure);
    int depth = 0;
    while (failure) {
        std::exception_ptr inner;
        try {
            std::rethrow_exception(failure);
        } catch (const std::nested_exception& nested) {
            inner = nested.nested_ptr();
        } catch (...) {
        }
        failure = inner;
        if (failure) {
            text += "\n ---> " + DescribeOne(failure);
            ++depth;
        }
    }
    for (int i = 0; i < depth; ++i) text += "\n   --- End of inner exception stack trace ---";
    return text;
}

std::string MainClass::OperatingSystemDescription() { return wembric::platform::OperatingSystemDescription(); }

void MainClass::StartProgram(const fs::path& program) {
    std::string path = program.string();
    if (::access(path.c_str(), X_OK) != 0) {
        std::error_code ignored;
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    char* arguments[] = {path.data(), nullptr};
    // Only standard input, output and error reach the new process: descriptors that libraries
    // opened without close-on-exec stay with this one.
    posix_spawn_file_actions_t actions;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        pid_t child = 0;
        if (error == 0) error = ::posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "The program " + path + " could not be started again");
    }
}

bool MainClass::RestartGame(const RestartChange& change) {
    bool released = false;
    bool applied = false;
    try {
        // The progress since the last save is written first (after a background save in flight),
        // so that the new process reads it.
        DataStorage::SaveGameData();
        DataStorage::WaitForPendingSaves();
        if (Game1::InstanceLock) Game1::InstanceLock->Dispose();
        released = true;
        if (change.Apply) change.Apply();
        applied = true;
        StartProgram(fs::current_path() / "." / ProgramName);
    } catch (...) {
        RecoverFromFailedRestart(std::current_exception(), applied ? change.Undo : nullptr, released);
        return false;
    }
    std::fflush(nullptr);
    ::_exit(0);
}

void MainClass::RecoverFromFailedRestart(std::exception_ptr failure, const std::function<void()>& undo,
                                         bool released) {
    std::fprintf(stderr, "The game could not restart: %s\n", FailureText(failure).c_str());
    LogQuietly(failure);
    if (undo) {
        try {
            undo();
        } catch (...) {
            LogQuietly(std::current_exception());
        }
    }
    if (released && Game1::InstanceLock) {
        try {
            Game1::InstanceLock->Recheck();
        } catch (...) {
            LogQuietly(std::current_exception());
        }
    }
    try {
        wembric::Speech::Speak(wembric::LanguagePack::GetString("RestartFailed"));
    } catch (...) {
        LogQuietly(std::current_exception());
    }
}

void MainClass::LogQuietly(std::exception_ptr failure) {
    try {
        ExceptionIntoFile(failure);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The error log could not be written: %s\n", error.what());
    }
}

}  // namespace vantorel
