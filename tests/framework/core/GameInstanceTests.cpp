#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

// Without a runtime folder the lock lives in the shared temporary folder: its name is the user's
// own, and a link planted under that name is not followed.
class SingleInstanceWithoutRuntimeFolder : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        ::unsetenv("XDG_RUNTIME_DIR");
        savedTemp_ = platform::GetEnvironmentVariable("TMPDIR");
        platform::SetEnvironmentVariable("TMPDIR", folder_.string());
    }
    void TearDown() override {
        if (savedTemp_) {
            platform::SetEnvironmentVariable("TMPDIR", *savedTemp_);
        } else {
            ::unsetenv("TMPDIR");
        }
        SingleInstance::TearDown();
    }
    std::optional<std::string> savedTemp_;
};

TEST_F(SingleInstanceWithoutRuntimeFolder, TheLockFileInTheTemporaryFolderCarriesTheUser) {
    std::filesystem::path expected = folder_ / ("Vantorel-" + std::to_string(::getuid()) + ".lock");
    EXPECT_EQ(GameInstance::LockPath("Vantorel"), expected);
    GameInstance first("Vantorel");
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
}

TEST_F(SingleInstanceWithoutRuntimeFolder, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    std::filesystem::path target = folder_ / "elsewhere";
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

}  // namespace
}  // namespace wembric
