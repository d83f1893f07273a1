// The language pack checker: arguments found in texts, and each kind of problem a pack can have.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/common/FileOutput.h"
#include "tools/langcheck/LanguagePackCheck.h"

namespace vantorel::tools {
namespace {

namespace fs = std::filesystem;

TEST(LanguagePackCheckTest, FindsArguments) {
    // Each distinct number after a % is one argument, collected into a set.
    EXPECT_EQ(ArgumentsOf("Level %1 of %2"), (std::set<int>{1, 2}));
    // The repeated %1 is counted once. "50% off" and "%x" add nothing, because no digit follows
    // their %.
    EXPECT_EQ(ArgumentsOf("%1 and %1, 50% off, %x"), (std::set<int>{1}));
    // A number with several digits is read whole, and the % that follows it is ignored.
    EXPECT_EQ(ArgumentsOf("%12%"), (std::set<int>{12}));
    // A lone % at the end of the text yields no argument.
    EXPECT_TRUE(ArgumentsOf("no arguments %").empty());
}

TEST(LanguagePackCheckTest, ReportsEachKindOfProblem) {
    // The reference fixes the keys every pack must have and the arguments each text must use.
    LanguagePackTexts reference = {{"Culture", "en"}, {"Title", "Menu"}, {"Level", "Level %1 of %2"}};
    struct Case {
        const char* what;
        LanguagePackTexts pack;
        std::string problem;
    };
    // Each case differs from a complete pack in one way, so at most one problem is expected.
    // "complete" shows that arguments may change order.
    std::vector<Case> cases = {
        {"complete", {{"Culture", "ru"}, {"Title", "Меню"}, {"Level", "%2: %1"}}, ""},
        {"missing key", {{"Culture", "ru"}, {"Level", "%1 %2"}}, "lacks \"Title\""},
        {"missing culture", {{"Title", "Menu"}, {"Level", "%1 %2"}}, "has no \"Culture\" text"},
        {"extra key", {{"Culture", "ru"}, {"Title", "Menu"}, {"Level", "%1 %2"}, {"Other", "x"}},
         "has \"Other\", which the reference lacks"},
        {"lost argument", {{"Culture", "ru"}, {"Title", "Menu"}, {"Level", "Level %1"}},
         "\"Level\" uses %1 where the reference uses %1, %2"},
        {"invented argument", {{"Culture", "ru"}, {"Title", "Menu %1"}, {"Level", "%1 %2"}},
         "\"Title\" uses %1 where the reference uses none"},
        {"empty text", {{"Culture", "ru"}, {"Title", ""}, {"Level", "%1 %2"}}, "has an empty text for \"Title\""},
    };
    for (const auto& testCase : cases) {
        auto problems = CheckLanguagePack(reference, testCase.pack);
        if (testCase.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << testCase.what;
        } else {
            // The problem's exact wording is compared, not just its presence.
            EXPECT_EQ(problems, std::vector<std::string>{testCase.problem}) << testCase.what;
        }
    }
}

TEST(LanguagePackCheckTest, FolderCheckNamesThePackAndRejectsNonPacks) {
    // The process id keeps the folder apart from other runs.
    fs::path folder = fs::temp_directory_path() / ("langcheck-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "english.lng") << R"({"Culture": "en", "Yes": "Yes"})";
    std::ofstream(folder / "czech.lng") << R"({"Culture": "cs", "Yes": "Ano"})";
    // The number value for "Yes" makes broken.lng the only faulty pack.
    std::ofstream(folder / "broken.lng") << R"({"Culture": "de", "Yes": 1})";
    // notes.txt has no .lng extension, so it is skipped and produces no problem.
    std::ofstream(folder / "notes.txt") << "not a pack";

    auto problems = CheckLanguageFolder(folder);

    ASSERT_EQ(problems.size(), 1u);
    // Each problem starts with the name of the file it concerns.
    EXPECT_TRUE(problems[0].starts_with("broken.lng: ")) << problems[0];
    fs::remove(folder / "english.lng");
    // Once english.lng is gone, its absence is the only report, so broken.lng is no longer checked
    // without it.
    EXPECT_EQ(CheckLanguageFolder(folder), std::vector<std::string>{"english.lng is missing"});
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantorel::tools
