#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/core/GameInstance.h"
#include "framework/platform/Process.h"

namespace wembric {
namespace {

// Runs a function in a child process and returns its exit status.
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TryLock(const std::string& name) {
    try {
        GameInstance instance(name);
        return 0;
    } catch (const GameInstanceIsAlreadyRunningException&) {
        return 10;
    } catch (const CouldNotAcquireInstanceMutexException&) {
        return 20;
    }
}

// TryLock in a child process of the unprivileged account 12346: 0 taken, 10 held by a running
// game, 20 refused as another account's file, 21 refused for another reason (told on stderr).
int TryLockAsAnUnprivilegedAccount() {
    return InChild([] {
        if (::setresgid(12346, 12346, 12346) != 0 || ::setresuid(12346, 12346, 12346) != 0) return 98;
        try {
            GameInstance instance("Vantorel");
            return 0;
        } catch (const GameInstanceIsAlreadyRunningException&) {
            return 10;
        } catch (const CouldNotAcquireInstanceMutexException& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return std::string(error.what()).find("belongs to another account") != std::string::npos ? 20 : 21;
        }
    });
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("vantorel-lock-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        saved_ = platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
        platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", folder_.string());
    }
    void TearDown() override {
        if (saved_) {
            platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", *saved_);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::optional<std::string> saved_;
};

TEST_F(SingleInstance, SecondProcessIsRefusedWhileTheFirstKeepsPassingRecheck) {
    GameInstance first("Vantorel");
    EXPECT_EQ(first.Name, "Vantorel");
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(first.Recheck());
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10) << "renewal must not drop the lock";
    EXPECT_EQ(InChild([] { return TryLock("Other"); }), 0) << "other names are independent";
    first.Dispose();
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 0);
}

TEST_F(SingleInstance, LockIsFreeAfterTheHolderExits) {
    EXPECT_EQ(InChild([] {
                  GameInstance held("Vantorel");
                  _exit(0);
                  return 0;
              }),
              0);
    EXPECT_NO_THROW(GameInstance("Vantorel"));
}

TEST_F(SingleInstance, RecheckTakesTheLockAgainWhenItsFileWasRemoved) {
    GameInstance instance("Vantorel");
    std::filesystem::remove(GameInstance::LockPath("Vantorel"));
    EXPECT_NO_THROW(instance.Recheck());
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
}

TEST_F(SingleInstance, RecheckFailsWhenAnotherProcessTookTheReplacedFile) {
    GameInstance instance("Vantorel");
    std::filesystem::remove(GameInstance::LockPath("Vantorel"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        GameInstance thief("Vantorel");
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_THROW(instance.Recheck(), CouldNotAcquireInstanceMutexException);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(SingleInstance, NameThatIsNotAPlainFileNameCannotBeLocked) {
    EXPECT_THROW(GameInstance("../escape"), CouldNotAcquireInstanceMutexException);
    EXPECT_THROW(GameInstance(""), CouldNotAcquireInstanceMutexException);
}

// Without a runtime folder the lock lives in a folder of the user's own under the home folder, made
// open to the user only; a link planted under the lock's name is not followed all the same.
class SingleInstanceWithoutRuntimeFolder : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        ::unsetenv("XDG_RUNTIME_DIR");
        for (const char* name : {"TMPDIR", "HOME", "XDG_CACHE_HOME"}) saved_.emplace_back(name, platform::GetEnvironmentVariable(name));
        platform::SetEnvironmentVariable("TMPDIR", folder_.string());
        ::unsetenv("XDG_CACHE_HOME");
        home_ = folder_ / "home";
        std::filesystem::create_directory(home_);
        platform::SetEnvironmentVariable("HOME", home_.string());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                platform::SetEnvironmentVariable(name, *value);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        SingleInstance::TearDown();
    }
    std::filesystem::path home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SingleInstanceWithoutRuntimeFolder, TheLockLivesInAFolderOfTheUsersOwnUnderTheHomeFolder) {
    const struct {
        const char* Name;
        std::optional<std::string> CacheHome;
        std::filesystem::path Expected;
    } cases[] = {
        {"the home folder's cache folder", std::nullopt, "home/.cache/Vantorel/Vantorel.lock"},
        {"the cache folder that XDG_CACHE_HOME names", "cache", "cache/Vantorel/Vantorel.lock"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        if (test.CacheHome) platform::SetEnvironmentVariable("XDG_CACHE_HOME", (folder_ / *test.CacheHome).string());
        std::filesystem::path expected = folder_ / test.Expected;
        EXPECT_EQ(GameInstance::LockPath("Vantorel"), expected);
        {
            GameInstance first("Vantorel");
            EXPECT_TRUE(std::filesystem::is_regular_file(expected));
            for (auto folder = expected.parent_path(); folder != folder_; folder = folder.parent_path()) {
                if (folder == home_) continue;
                struct stat made {};
                ASSERT_EQ(::stat(folder.c_str(), &made), 0) << folder;
                EXPECT_EQ(made.st_mode & 07777, 0700u) << folder;
            }
            EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
        }
        ::unsetenv("XDG_CACHE_HOME");
    }
}

// Another account's file under the name the lock once had in the shared temporary folder stops
// nobody: whatever other accounts put in shared folders, the game starts.
TEST_F(SingleInstanceWithoutRuntimeFolder, AnotherAccountsFileInTheTemporaryFolderStopsNothing) {
    std::filesystem::path shared = folder_ / ("Vantorel-" + std::to_string(::getuid()) + ".lock");
    std::ofstream(shared) << "";
    ASSERT_EQ(::chown(shared.c_str(), 12345, 12345), 0);
    int held = ::open(shared.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 0);
    ::close(held);
}

TEST_F(SingleInstanceWithoutRuntimeFolder, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    std::filesystem::path target = folder_ / "elsewhere";
    std::filesystem::create_directories(GameInstance::LockPath("Vantorel").parent_path());
    std::filesystem::create_symlink(target, GameInstance::LockPath("Vantorel"));
    EXPECT_THROW(GameInstance("Vantorel"), CouldNotAcquireInstanceMutexException);
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was created";

    std::ofstream(target) << "kept";
    EXPECT_THROW(GameInstance("Vantorel"), CouldNotAcquireInstanceMutexException);
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

// A lock file of the right name that another account made (a file only that account could have
// made) is not this account's lock: whether that account holds it locked or it merely lies there
// readable by all, it is refused as a lock that cannot be had, never taken for a running game, and
// the failure says why in plain words. So is something other than a regular file in its place.
TEST_F(SingleInstanceWithoutRuntimeFolder, ALockFileThatAnotherAccountMadeIsRefusedAndSaysWhy) {
    constexpr uid_t OtherAccount = 12345;
    struct Case {
        const char* Name;
        bool Folder;
        mode_t Mode;
        bool HeldByTheOther;
        const char* Reason;
    };
    const Case cases[] = {
        {"held locked by the other account", false, 0600, true, "belongs to another account"},
        {"mode 0644, not held", false, 0644, false, "belongs to another account"},
        {"a folder of this account in its place", true, 0700, false, "is not a regular file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::filesystem::path lock = GameInstance::LockPath("Vantorel");
        std::filesystem::remove_all(lock);
        std::filesystem::create_directories(lock.parent_path());
        if (test.Folder) {
            std::filesystem::create_directory(lock);
        } else {
            std::ofstream(lock) << "";
            ASSERT_EQ(::chown(lock.c_str(), OtherAccount, OtherAccount), 0);
        }
        ASSERT_EQ(::chmod(lock.c_str(), test.Mode), 0);
        int held = -1;
        if (test.HeldByTheOther) {
            held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        // The child is not the holder of the descriptor's lock: flock locks belong to the open file.
        EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 20);
        try {
            GameInstance instance("Vantorel");
            ADD_FAILURE() << "the lock was taken";
        } catch (const GameInstanceIsAlreadyRunningException&) {
            ADD_FAILURE() << "taken for a running game";
        } catch (const CouldNotAcquireInstanceMutexException& error) {
            EXPECT_NE(std::string(error.what()).find(test.Reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(lock.string()), std::string::npos) << error.what();
        }
        if (held >= 0) ::close(held);
    }
}

// An unprivileged account (not root, which may open any file) whose lock's old name in the shared
// temporary folder is another account's file starts all the same: its lock is in its own home.
TEST_F(SingleInstanceWithoutRuntimeFolder, AnUnprivilegedAccountStartsWhateverAnotherPutInTheTemporaryFolder) {
    std::filesystem::path lock = folder_ / "Vantorel-12346.lock";
    std::ofstream(lock) << "";
    ASSERT_EQ(::chown(lock.c_str(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    ASSERT_EQ(::chown(home_.c_str(), 12346, 12346), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    EXPECT_EQ(TryLockAsAnUnprivilegedAccount(), 0);
}

// A lock file in the account's own folder that only another account could have put there (root
// did, here), seen by the unprivileged account (not root, which may open any file): it cannot even
// be opened, and the failure still says whose it is.
TEST_F(SingleInstanceWithoutRuntimeFolder, AnUnprivilegedAccountIsToldWhoseTheLockFileIs) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    platform::SetEnvironmentVariable("HOME", (folder_ / "home-12346").string());
    std::filesystem::path lock = GameInstance::LockPath("Vantorel");
    std::filesystem::create_directories(lock.parent_path());
    for (auto folder = lock.parent_path(); folder != folder_; folder = folder.parent_path()) {
        ASSERT_EQ(::chown(folder.c_str(), 12346, 12346), 0);
    }
    std::ofstream(lock) << "";
    ASSERT_EQ(::chown(lock.c_str(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    EXPECT_EQ(TryLockAsAnUnprivilegedAccount(), 20);
}

}  // namespace
}  // namespace wembric
