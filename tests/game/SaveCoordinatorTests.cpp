/*
 * Tests SaveCoordinator, which hands out snapshots with rising sequence numbers through Take. It
 * encodes them with the function it is given and writes them to one file, either at once with
 * Write or on a background task with WriteInBackground. A snapshot older than the last one written
 * is not written. The fixture keeps the file in a temporary folder named per process.
 * FileSizeLimit makes writes fail partway by lowering the process file-size limit. The checks read
 * the file's bytes and count the folder's entries, to see that nothing else is left behind. A
 * background failure is kept and handed out once by TakeBackgroundFailure.
 */
#include "game/storage/SaveCoordinator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>

#include "framework/platform/AtomicFile.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class SaveCoordinatorTest : public ::testing::Test {
protected:
    fs::path folder_ = fs::temp_directory_path() / ("vantorel_save_" + std::to_string(::getpid()));
    fs::path file_ = folder_ / "save.dat";

    void SetUp() override { fs::create_directories(folder_); }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Content() const {
        std::ifstream in(file_, std::ios::binary);
        // Reads the whole file in binary mode.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t FilesInFolder() const {
        // One entry means the write left no other file in the folder.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    // Serves as the encoder: the snapshot text's bytes unchanged.
    static std::vector<uint8_t> Plain(std::string_view text) { return {text.begin(), text.end()}; }
};

// Makes every write to a regular file beyond a few bytes fail, as a full disk or a crash would.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
    // process. Only the soft limit is lowered, so the saved limits can be set back without
    // privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is restored before the old handler, so no write can meet the low limit without
        // SIGXFSZ being ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(SaveCoordinatorTest, AtomicWriteReplacesTheFileAndLeavesNothingBehind) {
    wembric::platform::AtomicFile::WriteAllText(file_, "first");
    wembric::platform::AtomicFile::WriteAllText(file_, "second, longer");
    EXPECT_EQ(Content(), "second, longer");
    // The replacement leaves only the target file.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SaveCoordinatorTest, AWriteThatFailsMidwayKeepsThePreviousFile) {
    SaveCoordinator saves(file_, Plain);
    // The first snapshot has sequence 1. ASSERT stops the test if even this write fails.
    ASSERT_TRUE(saves.Write(saves.Take("previous")));
    std::string large(4096, 'x');
    {
        // 64 bytes against a 4096-byte payload makes the write fail partway; the inner block lifts
        // the limit again before the later writes.
        FileSizeLimit limit(64);
        EXPECT_THROW(saves.Write(saves.Take(large)), fs::filesystem_error);
    }
    EXPECT_EQ(Content(), "previous");
    EXPECT_EQ(FilesInFolder(), 1u);
    // The failed snapshot, sequence 2, is not recorded as written.
    EXPECT_EQ(saves.LastWrittenSequence(), 1u);
    // A new snapshot, sequence 3, writes normally once the limit is gone.
    EXPECT_TRUE(saves.Write(saves.Take(large)));
    EXPECT_EQ(Content(), large);
}

TEST_F(SaveCoordinatorTest, AnOlderSnapshotNeverOverwritesANewerOne) {
    SaveCoordinator saves(file_, Plain);
    // Sequence follows the order of Take, not of Write: "older" is 1 and "newer" is 2.
    auto older = saves.Take("older");
    auto newer = saves.Take("newer");
    EXPECT_TRUE(saves.Write(newer));
    EXPECT_FALSE(saves.Write(older));
    EXPECT_EQ(Content(), "newer");
    EXPECT_EQ(saves.LastWrittenSequence(), newer.Sequence);
}

TEST_F(SaveCoordinatorTest, ABackgroundSaveFinishingLateIsDropped) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The encoder blocks the "background" snapshot until released, so the main Write with sequence
    // 2 finishes first.
    SaveCoordinator saves(file_, [released](std::string_view text) {
        if (text == "background") released.wait();
        return Plain(text);
    });
    saves.WriteInBackground(saves.Take("background"));
    EXPECT_TRUE(saves.Write(saves.Take("main")));
    // Once released, the background snapshot with sequence 1 is older than the one written and is
    // dropped.
    release.set_value();
    saves.WaitForPendingWrites();
    EXPECT_EQ(Content(), "main");
    EXPECT_EQ(saves.LastWrittenSequence(), 2u);
    // A dropped snapshot is not a failure.
    EXPECT_EQ(saves.TakeBackgroundFailure(), nullptr);
}

TEST_F(SaveCoordinatorTest, ABackgroundSaveFirstIsFollowedByTheNewerOne) {
    SaveCoordinator saves(file_, Plain);
    // Waiting lets the background write finish before the newer snapshot is written over it.
    saves.WriteInBackground(saves.Take("background"));
    saves.WaitForPendingWrites();
    EXPECT_EQ(Content(), "background");
    EXPECT_TRUE(saves.Write(saves.Take("main")));
    EXPECT_EQ(Content(), "main");
}

TEST_F(SaveCoordinatorTest, ABackgroundFailureEndsThatSaveOnly) {
    SaveCoordinator saves(file_, [](std::string_view text) -> std::vector<uint8_t> {
        if (text == "bad") throw std::runtime_error("encoder failed");
        return Plain(text);
    });
    saves.WriteInBackground(saves.Take("bad"));
    saves.WaitForPendingWrites();
    // The encoder fails before any file is made.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_NE(saves.TakeBackgroundFailure(), nullptr);
    // A failure is handed out once; the second call finds nothing.
    EXPECT_EQ(saves.TakeBackgroundFailure(), nullptr);
    // The coordinator keeps working after a background failure.
    saves.WriteInBackground(saves.Take("good"));
    saves.WaitForPendingWrites();
    EXPECT_EQ(Content(), "good");
}

}  // namespace
}  // namespace vantorel
