// Native libraries loaded at run time, and the process list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "framework/platform/DynamicLibrary.h"
#include "framework/platform/ProcessList.h"

namespace wembric::platform {
namespace {

// Loads the C math library by its soname on Linux and resolves cos through the typed Resolve.
// Symbol returns null for a name the library doesn't export.
TEST(DynamicLibrary, ResolvesExportedFunctions) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Open("libm.so.6")) << library.LastError();
    auto cosine = library.Resolve<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.Symbol("no_such_function_here"), nullptr);

    // After the move, the source reports closed while the target can still resolve. Close makes
    // later lookups return null.
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(moved.Symbol("cos"), nullptr);
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Symbol("cos"), nullptr);
}

TEST(DynamicLibrary, FilesThatAreNoLibraryFailToOpen) {
    // The folder name carries the process id, so separate runs don't share files.
    auto folder = std::filesystem::temp_directory_path() / ("wdl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A file of plain text with a library's extension must fail like a missing path, and in both
    // cases leave a non-empty LastError.
    std::ofstream(folder / "fake.dll") << "MZ this is not a library";
    for (auto path : {folder / "missing.so", folder / "fake.dll"}) {
        DynamicLibrary library;
        EXPECT_FALSE(library.Open(path)) << path;
        EXPECT_FALSE(library.IsOpen());
        EXPECT_FALSE(library.LastError().empty());
    }
    std::filesystem::remove_all(folder);
}

TEST(ProcessList, FindsRunningProcessesByNameWithoutExtension) {
    std::ifstream comm("/proc/self/comm");
    std::string self;
    std::getline(comm, self);
    ASSERT_FALSE(self.empty());
    // The name is read from /proc/self/comm. A match is expected with ".exe" appended, but not for
    // the name cut short by one character, so the match is on the whole name.
    EXPECT_TRUE(IsProcessRunning(self));
    EXPECT_TRUE(IsProcessRunning(self + ".exe"));
    EXPECT_FALSE(IsProcessRunning("no-such-process-xq"));
    EXPECT_FALSE(IsProcessRunning(self.substr(0, self.size() - 1)));
}

}  // namespace
}  // namespace wembric::platform
