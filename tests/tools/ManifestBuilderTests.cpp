// The manifest writer: the tree of the named entries with sizes and MD5 digests, children sorted,
// the manifest itself left out, and a written file that State::Load accepts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shared/manifest/State.h"
#include "tools/common/FileOutput.h"
#include "tools/manifest/ManifestBuilder.h"

namespace vantorel::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test gets its own temporary tree, named by the process id and the test name.
class ManifestBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("manifest-builder-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
        // "program" is seven bytes, the size expected for Vantorel.
        Write("Vantorel", "program");
        Write("data/sounds/Menu/Click.ogg", "abc");
        Write("data/languages/english.lng", "{}");
        // An existing state.dat must be left out of the description that is built.
        Write("data/state.dat", "old manifest");
        // lib is an empty folder, which must give an empty child list rather than none.
        fs::create_directories(root_ / "lib");
        // userData is not among the named entries, so it is never described.
        Write("userData/save.dat", "not installed");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates any missing parent folders. Binary mode keeps each file's size equal to the length
    // of its text.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    fs::path root_;
};

// at() throws if the index is out of range, and the folder must have a child list.
const tarnovia::StateObject& Child(const tarnovia::StateObject& folder, std::size_t index) {
    return *folder.objects->at(index);
}

TEST_F(ManifestBuilderTest, DescribesTheNamedEntriesSortedWithSizesAndDigests) {
    // Only the named entries are described, in the order Vantorel, data, lib.
    auto state = BuildManifest(root_, {"Vantorel", "data", "lib"}, wembric::Version{1, 0, 0});

    EXPECT_EQ(state.state_file_version, ManifestFormatVersion);
    EXPECT_EQ(state.game_version->ToString(), "1.0.0");
    EXPECT_EQ(state.state_file_path, "data/state.dat");
    ASSERT_EQ(state.objects->size(), 3u);
    const auto& program = *state.objects->at(0);
    EXPECT_EQ(program.type, FileObject);
    EXPECT_EQ(program.name, "Vantorel");
    EXPECT_EQ(program.size, 7);

    const auto& data = *state.objects->at(1);
    EXPECT_EQ(data.type, DirectoryObject);
    // Folders carry no hash.
    EXPECT_FALSE(data.hash);
    ASSERT_EQ(data.objects->size(), 2u) << "the manifest does not describe itself";
    // Children are sorted by name, so languages comes before sounds.
    EXPECT_EQ(Child(data, 0).name, "languages");
    const auto& sounds = Child(data, 1);
    EXPECT_EQ(sounds.name, "sounds");
    // The first child of sounds is the Menu folder, and Click.ogg is its first child.
    const auto& click = Child(Child(sounds, 0), 0);
    EXPECT_EQ(click.name, "Click.ogg");
    EXPECT_EQ(click.size, 3);
    // The stored hash must match this fixed 16-byte digest of the file's three bytes.
    EXPECT_EQ(*click.hash, (Bytes{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28,
                                  0xe1, 0x7f, 0x72}));

    const auto& lib = *state.objects->at(2);
    EXPECT_EQ(lib.name, "lib");
    ASSERT_TRUE(lib.objects);
    EXPECT_TRUE(lib.objects->empty());
}

TEST_F(ManifestBuilderTest, WrittenManifestLoadsBack) {
    auto version = wembric::Version{2, 0, 1};
    // Writes the manifest to data/state.dat, which is where Load reads it from.
    WriteManifest(root_, {"Vantorel", "data", "lib"}, version);

    auto loaded = tarnovia::State::Load(root_ / "data/state.dat");
    // Building again after writing gives the same objects, because the manifest leaves out
    // state.dat.
    auto built = BuildManifest(root_, {"Vantorel", "data", "lib"}, version);

    EXPECT_EQ(loaded.game_version, version);
    EXPECT_EQ(loaded.objects, built.objects);
}

TEST_F(ManifestBuilderTest, MissingOrUnsafeEntryFails) {
    // Each entry must fail: "docs" does not exist, one is empty, one leads out of the root and one
    // is a nested path.
    for (const char* entry : {"docs", "", "../data", "data/sounds"}) {
        EXPECT_THROW(BuildManifest(root_, {entry}, wembric::Version{1, 0}), ToolError) << entry;
    }
}

}  // namespace
}  // namespace vantorel::tools
