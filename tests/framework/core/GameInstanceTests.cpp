#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "framework/core/Exceptions.h"
#include "framework/core/GameInstance.h"
#include "ScopedEnvironment.h"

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

// The runtime folder, the home folder and the temporary folder all lie in the test's folder, so
// that no place the lock may pass on to is the machine's own.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("vantorel-lock-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        environment_.emplace();
        environment_->Set("XDG_RUNTIME_DIR", folder_.string()).Unset("XDG_CACHE_HOME");
        environment_->Set("HOME", (folder_ / "home").string()).Set("TMPDIR", folder_.string());
    }
    void TearDown() override {
        environment_.reset();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::optional<testing::ScopedEnvironment> environment_;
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
    ASSERT_EQ(instance.Path(), folder_ / "Vantorel.lock");
    std::filesystem::remove(instance.Path());
    EXPECT_NO_THROW(instance.Recheck());
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
}

TEST_F(SingleInstance, RecheckFailsWhenAnotherProcessTookTheReplacedFile) {
    GameInstance instance("Vantorel");
    std::filesystem::remove(instance.Path());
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
// open to the user only, else in the temporary folder; a link planted under the lock's name is not
// followed in either.
class SingleInstanceWithoutRuntimeFolder : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        environment_->Unset("XDG_RUNTIME_DIR");
        home_ = folder_ / "home";
        std::filesystem::create_directory(home_);
    }
    // The lock's places: the folder of the user's own, and the shared temporary folder.
    std::filesystem::path PrivateLock() const { return home_ / ".cache" / "Vantorel" / "Vantorel.lock"; }
    std::filesystem::path SharedLock(uid_t account = ::getuid()) const {
        return folder_ / ("Vantorel-" + std::to_string(account) + ".lock");
    }
    std::filesystem::path home_;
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
        if (test.CacheHome) environment_->Set("XDG_CACHE_HOME", (folder_ / *test.CacheHome).string());
        std::filesystem::path expected = folder_ / test.Expected;
        {
            GameInstance first("Vantorel");
            EXPECT_EQ(first.Path(), expected);
            EXPECT_TRUE(std::filesystem::is_regular_file(expected));
            for (auto folder = expected.parent_path(); folder != folder_; folder = folder.parent_path()) {
                if (folder == home_) continue;
                struct stat made {};
                ASSERT_EQ(::stat(folder.c_str(), &made), 0) << folder;
                EXPECT_EQ(made.st_mode & 07777, 0700u) << folder;
            }
            EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
        }
        environment_->Unset("XDG_CACHE_HOME");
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

// A link in place of the lock's file is never followed: that place is passed over, and with a link
// in every place the lock cannot be had. What a link names is neither made nor changed.
TEST_F(SingleInstanceWithoutRuntimeFolder, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    std::filesystem::create_directories(PrivateLock().parent_path());
    std::filesystem::create_symlink(folder_ / "elsewhere", PrivateLock());
    {
        GameInstance instance("Vantorel");
        EXPECT_EQ(instance.Path(), SharedLock());
        EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere")) << "the link's target was made";
    }

    std::filesystem::remove(SharedLock());
    std::filesystem::create_symlink(folder_ / "shared-elsewhere", SharedLock());
    EXPECT_THROW(GameInstance("Vantorel"), CouldNotAcquireInstanceMutexException);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere")) << "the link's target was made";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "shared-elsewhere")) << "the link's target was made";

    std::ofstream(folder_ / "elsewhere") << "kept";
    std::ofstream(folder_ / "shared-elsewhere") << "kept";
    EXPECT_THROW(GameInstance("Vantorel"), CouldNotAcquireInstanceMutexException);
    for (const char* target : {"elsewhere", "shared-elsewhere"}) {
        std::ifstream kept(folder_ / target);
        std::string text;
        kept >> text;
        EXPECT_EQ(text, "kept") << target;
    }
}

// A lock file of the right name that another account made (a file only that account could have
// made) is not this account's lock: whether that account holds it locked or it merely lies there
// readable by all, it is never taken for a running game. Its place is passed over; with such a
// file in every place the lock cannot be had, and the failure names each file and says why in
// plain words. So it is with something other than a regular file in its place.
TEST_F(SingleInstanceWithoutRuntimeFolder, ALockFileThatAnotherAccountMadeIsPassedOverAndSaysWhy) {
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
    // Puts the case's file in place of the lock; returns the descriptor that holds it, or -1.
    auto plant = [&](const Case& test, const std::filesystem::path& lock) {
        std::filesystem::remove_all(lock);
        std::filesystem::create_directories(lock.parent_path());
        if (test.Folder) {
            std::filesystem::create_directory(lock);
        } else {
            std::ofstream(lock) << "";
            EXPECT_EQ(::chown(lock.c_str(), OtherAccount, OtherAccount), 0);
        }
        EXPECT_EQ(::chmod(lock.c_str(), test.Mode), 0);
        if (!test.HeldByTheOther) return -1;
        int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        return held;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::filesystem::remove(SharedLock());
        int heldPrivate = plant(test, PrivateLock());
        {
            GameInstance instance("Vantorel");
            EXPECT_EQ(instance.Path(), SharedLock()) << "the unfit file's place was not passed over";
        }
        int heldShared = plant(test, SharedLock());
        // The child is not the holder of the descriptor's lock: flock locks belong to the open file.
        EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 20);
        try {
            GameInstance instance("Vantorel");
            ADD_FAILURE() << "the lock was taken";
        } catch (const GameInstanceIsAlreadyRunningException&) {
            ADD_FAILURE() << "taken for a running game";
        } catch (const CouldNotAcquireInstanceMutexException& error) {
            for (const auto& lock : {PrivateLock(), SharedLock()}) {
                EXPECT_NE(std::string(error.what()).find(lock.string() + " " + test.Reason), std::string::npos)
                    << error.what();
            }
        }
        for (int held : {heldPrivate, heldShared}) {
            if (held >= 0) ::close(held);
        }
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

// Lock files in the account's own folder and in the shared folder that only another account
// could have put there (root did, here), seen by the unprivileged account (not root, which may
// open any file): they cannot even be opened, and the failure still says whose they are.
TEST_F(SingleInstanceWithoutRuntimeFolder, AnUnprivilegedAccountIsToldWhoseTheLockFilesAre) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    home_ = folder_ / "home-12346";
    environment_->Set("HOME", home_.string());
    std::filesystem::create_directories(PrivateLock().parent_path());
    for (auto folder = PrivateLock().parent_path(); folder != folder_; folder = folder.parent_path()) {
        ASSERT_EQ(::chown(folder.c_str(), 12346, 12346), 0);
    }
    for (const auto& lock : {PrivateLock(), SharedLock(12346)}) {
        std::ofstream(lock) << "";
        ASSERT_EQ(::chown(lock.c_str(), 12345, 12345), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    }
    EXPECT_EQ(TryLockAsAnUnprivilegedAccount(), 20);
}

// The places of the lock, each tried as an account that is not root (root may enter and write any
// folder): the runtime folder, then a folder of the account's own under its cache folder, then the
// shared temporary folder. A place that cannot be made or opened is passed over; a second copy in
// the same environment is refused at the same file, and the renewal takes the lock again there
// when its file was removed.
class LockPlaces : public ::testing::Test {
protected:
    static constexpr uid_t Player = 12346;
    enum class Runtime { Unset, Empty, Usable, Missing, Foreign };
    enum class Home { Present, Missing, ReadOnly };
    enum class Cache { Unset, Usable, ReadOnly, Relative };
    struct Case {
        const char* Name;
        Runtime RuntimeFolder;
        Home HomeFolder;
        Cache CacheFolder;
        const char* Expected;  // the lock's file, under the case's folder
        bool TemporaryFolder = true;  // false: TMPDIR names a folder that does not exist
    };

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("vantorel-places-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        ::chmod(folder_.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A folder of the given owner and mode.
    static void MakeFolder(const std::filesystem::path& folder, uid_t owner, mode_t mode) {
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    }

    // The case's folders under base, which is root's and open to all for reading, and the
    // environment that names them.
    void Prepare(const Case& test, const std::filesystem::path& base, testing::ScopedEnvironment& environment) {
        MakeFolder(base, 0, 0755);
        if (test.TemporaryFolder) MakeFolder(base / "tmp", 0, 01777);
        environment.Set("TMPDIR", (base / "tmp").string());
        switch (test.RuntimeFolder) {
            case Runtime::Unset: environment.Unset("XDG_RUNTIME_DIR"); break;
            case Runtime::Empty: environment.Set("XDG_RUNTIME_DIR", ""); break;
            case Runtime::Usable:
                MakeFolder(base / "run", Player, 0700);
                environment.Set("XDG_RUNTIME_DIR", (base / "run").string());
                break;
            case Runtime::Missing: environment.Set("XDG_RUNTIME_DIR", (base / "run").string()); break;
            case Runtime::Foreign:
                // As after "su" from root: root's own runtime folder.
                MakeFolder(base / "run", 0, 0700);
                environment.Set("XDG_RUNTIME_DIR", (base / "run").string());
                break;
        }
        if (test.HomeFolder == Home::Present) MakeFolder(base / "home", Player, 0700);
        if (test.HomeFolder == Home::ReadOnly) MakeFolder(base / "home", 0, 0755);
        environment.Set("HOME", (base / "home").string());
        switch (test.CacheFolder) {
            case Cache::Unset: environment.Unset("XDG_CACHE_HOME"); break;
            case Cache::Usable:
                MakeFolder(base / "cache", Player, 0700);
                environment.Set("XDG_CACHE_HOME", (base / "cache").string());
                break;
            case Cache::ReadOnly:
                MakeFolder(base / "cache", 0, 0755);
                environment.Set("XDG_CACHE_HOME", (base / "cache").string());
                break;
            case Cache::Relative: environment.Set("XDG_CACHE_HOME", "cache"); break;
        }
    }

    // As the player: takes the lock, finds it at the expected file and held, sees a second copy
    // refused, and renews it there after its file was removed. 0 when all held; what failed goes
    // to stderr.
    static int TakeAndRenewAsThePlayer(const std::filesystem::path& expected) {
        return InChild([&] {
            if (::setresgid(Player, Player, Player) != 0 || ::setresuid(Player, Player, Player) != 0) return 98;
            auto held = [&] {
                int descriptor = ::open(expected.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
                if (descriptor < 0) return false;
                bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                ::close(descriptor);
                return locked;
            };
            try {
                GameInstance first("Vantorel");
                if (!held()) {
                    std::fprintf(stderr, "the lock is not held at %s\n", expected.c_str());
                    return 2;
                }
                if (int second = InChild([] { return TryLock("Vantorel"); }); second != 10) {
                    std::fprintf(stderr, "a second copy got %d, not \"already running\"\n", second);
                    return 3;
                }
                std::filesystem::remove(expected);
                first.Recheck();
                if (!held()) {
                    std::fprintf(stderr, "the renewal did not take the lock again at %s\n", expected.c_str());
                    return 4;
                }
                return 0;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "the lock was not taken: %s\n", error.what());
                return 1;
            }
        });
    }

    std::filesystem::path folder_;
};

TEST_F(LockPlaces, TheLockIsTakenInTheFirstPlaceThatCanBeUsed) {
    const Case cases[] = {
        {"the runtime folder", Runtime::Usable, Home::Present, Cache::Unset, "run/Vantorel.lock"},
        {"the runtime folder, with a temporary folder that does not exist", Runtime::Usable, Home::Present,
         Cache::Unset, "run/Vantorel.lock", false},
        {"the cache folder, with a temporary folder that does not exist", Runtime::Unset, Home::Present, Cache::Unset,
         "home/.cache/Vantorel/Vantorel.lock", false},
        {"a runtime folder that does not exist", Runtime::Missing, Home::Present, Cache::Unset,
         "home/.cache/Vantorel/Vantorel.lock"},
        {"another account's runtime folder", Runtime::Foreign, Home::Present, Cache::Unset,
         "home/.cache/Vantorel/Vantorel.lock"},
        {"no runtime folder", Runtime::Unset, Home::Present, Cache::Unset, "home/.cache/Vantorel/Vantorel.lock"},
        {"an empty runtime folder variable", Runtime::Empty, Home::Present, Cache::Unset,
         "home/.cache/Vantorel/Vantorel.lock"},
        {"the cache folder XDG_CACHE_HOME names", Runtime::Unset, Home::Present, Cache::Usable,
         "cache/Vantorel/Vantorel.lock"},
        {"a relative XDG_CACHE_HOME", Runtime::Unset, Home::Present, Cache::Relative,
         "home/.cache/Vantorel/Vantorel.lock"},
        {"a home folder that does not exist", Runtime::Unset, Home::Missing, Cache::Unset, "tmp/Vantorel-12346.lock"},
        {"a home folder the account cannot write", Runtime::Unset, Home::ReadOnly, Cache::Unset,
         "tmp/Vantorel-12346.lock"},
        {"a cache folder the account cannot write", Runtime::Unset, Home::Present, Cache::ReadOnly,
         "tmp/Vantorel-12346.lock"},
        {"neither a usable runtime folder nor a home folder", Runtime::Foreign, Home::Missing, Cache::Unset,
         "tmp/Vantorel-12346.lock"},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::filesystem::path base = folder_ / std::to_string(index++);
        testing::ScopedEnvironment environment;
        Prepare(test, base, environment);
        EXPECT_EQ(TakeAndRenewAsThePlayer(base / test.Expected), 0);
        if (test.HomeFolder == Home::Missing) {
            EXPECT_FALSE(std::filesystem::exists(base / "home")) << "the home folder was made";
        }
    }
}

// Root may make any folder, and still no home folder is made for a lock: a home folder that does
// not exist (as that of a service account) is passed over.
TEST_F(LockPlaces, AHomeFolderThatDoesNotExistIsNeverMade) {
    testing::ScopedEnvironment environment;
    environment.Unset("XDG_RUNTIME_DIR").Unset("XDG_CACHE_HOME").Set("HOME", (folder_ / "home").string());
    environment.Set("TMPDIR", folder_.string());
    GameInstance instance("Vantorel");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "home"));
    EXPECT_EQ(InChild([] { return TryLock("Vantorel"); }), 10);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / ("Vantorel-" + std::to_string(::getuid()) + ".lock")));
}

}  // namespace
}  // namespace wembric
