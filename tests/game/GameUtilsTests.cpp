/*
 * Checks the game's text helpers against a language pack whose texts show their key and arguments.
 * It covers the title, which takes its hint variant from an option, and the duration text, which
 * picks one of four patterns by the largest whole unit. It also covers the truncated distance
 * between two points and the file size, which stays in a unit until it passes 1024 of it and goes
 * no higher than gigabytes. The fixture writes the pack into a temporary folder named per process
 * and loads it; TearDown resets the pack, puts back the UI culture, resets the stored data and
 * deletes the folder.
 */
#include "game/common/GameUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "framework/core/Culture.h"
#include "framework/text/LanguagePack.h"
#include "game/storage/DataStorage.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Each text shows its key and arguments, so a test sees which rule was chosen.
constexpr const char* Pack = R"({"Title":"plain","TitleWithHint":"hint",)"
                             R"("TimeString1":"1:%1 %2 %3 %4","TimeString2":"2:%1 %2 %3","TimeString3":"3:%1 %2",)"
                             R"("TimeString4":"4:%1","TimeStringIncorrect":"incorrect",)"
                             R"("FileSizeBytes":"B %1","FileSizeKilobytes":"KB %1","FileSizeMegabytes":"MB %1",)"
                             R"("FileSizeGigabytes":"GB %1")";

class GameUtilsTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path folder_ = fs::temp_directory_path() / ("vantorel_utils_" + std::to_string(::getpid()));
    // Read when the fixture is built, before SetUp loads a pack, so TearDown can restore the
    // culture after a test loads another culture's pack such as "cs".
    std::string culture_ = wembric::Culture::CurrentUICulture();

    void SetUp() override {
        fs::create_directories(folder_);
        LoadPack("en");
    }
    void TearDown() override {
        wembric::LanguagePack::Reset();
        wembric::Culture::SetCurrentUICulture(culture_);
        DataStorage::ResetForTests();
        fs::remove_all(folder_);
    }
    void LoadPack(const std::string& culture) {
        fs::path path = folder_ / (culture + ".lng");
        // Pack leaves the JSON object open, so the culture field and the closing brace are
        // appended here. The temporary stream is flushed and closed at the end of the statement,
        // before Load reads the file.
        std::ofstream(path) << Pack << R"(,"Culture":")" << culture << "\"}";
        wembric::LanguagePack::Load(path.string());
    }
};

TEST_F(GameUtilsTest, TitlesFollowTheHintOption) {
    // A new OptionsStorage shows hints, so the first call takes the TitleWithHint text.
    DataStorage::Options = std::make_unique<OptionsStorage>();
    EXPECT_EQ(GameUtils::GetTitleText("Title"), "hint");
    DataStorage::Options->DesplayTitleHints = false;
    EXPECT_EQ(GameUtils::GetTitleText("Title"), "plain");
}

TEST_F(GameUtilsTest, TimesAtTheirUnitBoundaries) {
    // 90'061'000 is 86'400'000 + 3'600'000 + 60'000 + 1'000, one of each unit. 999 shows that a
    // part below a second is dropped. -0.5 is still formatted as zero while -1 is already
    // incorrect.
    const std::pair<double, std::string> cases[] = {
        {0, "4:0"},
        {999, "4:0"},
        {59'999, "4:59"},
        {60'000, "3:1 0"},
        {3'599'999, "3:59 59"},
        {3'600'000, "2:1 0 0"},
        {86'399'999, "2:23 59 59"},
        {86'400'000, "1:1 0 0 0"},
        {90'061'000, "1:1 1 1 1"},
        {-0.5, "4:0"},
        {-1, "incorrect"},
        {-90'061'000, "incorrect"},
    };
    // Streaming the input names the failing case in the message.
    for (const auto& [milliseconds, text] : cases) EXPECT_EQ(GameUtils::GetTimeText(milliseconds), text) << milliseconds;
}

TEST_F(GameUtilsTest, DurationsOutsideTheTickRangeFail) {
    EXPECT_THROW(GameUtils::GetTimeText(NAN), std::invalid_argument);
    EXPECT_THROW(GameUtils::GetTimeText(1e300), std::out_of_range);
    EXPECT_THROW(GameUtils::GetTimeText(-1e300), std::out_of_range);
    EXPECT_NO_THROW(GameUtils::GetTimeText(9e14));
}

TEST_F(GameUtilsTest, DistancesAreTruncated) {
    EXPECT_EQ(GameUtils::GetDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(GameUtils::GetDistance(0, 0, 1, 1), 1);
    EXPECT_EQ(GameUtils::GetDistance(7, 9, 7, 9), 0);
    // The points (10, 46) and (0, 8) are 10 and 38 apart: √1544 ≈ 39.29, kept as 39.
    EXPECT_EQ(GameUtils::GetDistance(10, 46, 0, 8), 39);
}

TEST_F(GameUtilsTest, FileSizesAtTheirUnitBoundaries) {
    // 1'048'576 is exactly 1024 KB and stays in KB. An exact quotient prints without padding (1536
    // gives 1.5); any other prints with two places. 1152 gives exactly 1.125 and shows 1.12, while
    // 1160 gives 1.1328 and shows 1.13, so a tie goes to the even digit. 1'048'575 gives 1023.999
    // and rounds to 1024.00.
    const std::pair<int64_t, std::string> cases[] = {
        {0, "B 0"},
        {1024, "B 1024"},
        {1025, "KB 1.00"},
        {1152, "KB 1.12"},
        {1160, "KB 1.13"},
        {1536, "KB 1.5"},
        {1280, "KB 1.25"},
        {2048, "KB 2"},
        {1'048'575, "KB 1024.00"},
        {1'048'576, "KB 1024"},
        {1'048'577, "MB 1.00"},
        {1'572'864, "MB 1.5"},
        {1'073'741'824, "MB 1024"},
        {1'073'741'825, "GB 1.00"},
        {int64_t{5} << 40, "GB 5120"},
        {-5000, "B -5000"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(GameUtils::GetFileSizeText(bytes), text) << bytes;
}

TEST_F(GameUtilsTest, FileSizesUseTheCulturesDecimalSeparator) {
    // A pack whose Culture is cs changes the number format, so the same sizes take a comma.
    LoadPack("cs");
    EXPECT_EQ(GameUtils::GetFileSizeText(1536), "KB 1,5");
    EXPECT_EQ(GameUtils::GetFileSizeText(1025), "KB 1,00");
}

}  // namespace
}  // namespace vantorel
