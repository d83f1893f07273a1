/*
 * Reads language packs as flat maps of key to text and compares each pack of a folder with the
 * reference pack. CheckLanguageFolder lists the folder's ".lng" files, reads each with
 * ReadLanguagePack and passes it with the reference to CheckLanguagePack, which reports missing,
 * extra and empty texts and differing arguments found by ArgumentsOf. Problems are plain
 * sentences. A pack that cannot be read becomes one problem and the other packs are still checked.
 */
#include "tools/langcheck/LanguagePackCheck.h"

#include <algorithm>
#include <sstream>

#include "framework/json/Json.h"
#include "tools/common/FileOutput.h"

namespace vantorel::tools {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::set<int>& numbers) {
    if (numbers.empty()) return "none";
    std::ostringstream text;
    // tellp() is still 0 before the first number, so only later numbers get a separator: {1, 3}
    // gives "%1, %3".
    for (int number : numbers) text << (text.tellp() > 0 ? ", " : "") << '%' << number;
    return text.str();
}

}  // namespace

std::set<int> ArgumentsOf(std::string_view text) {
    std::set<int> numbers;
    // At most two digits after a percent sign are read: "%12" gives 12, "%123" also gives 12, and
    // "%0" or a lone "%" at the end adds nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%' || text[i + 1] < '1' || text[i + 1] > '9') continue;
        int number = text[i + 1] - '0';
        if (i + 2 < text.size() && text[i + 2] >= '0' && text[i + 2] <= '9') number = number * 10 + (text[i + 2] - '0');
        numbers.insert(number);
    }
    return numbers;
}

LanguagePackTexts ReadLanguagePack(const fs::path& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    LanguagePackTexts texts;
    try {
        auto root = wembric::json::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        wembric::json::RequireObject(root, "language pack");
        for (const auto& [key, value] : root.items()) {
            // This ToolError is not a JsonException, so it leaves without the file name;
            // CheckLanguageFolder adds the name when it reports it.
            if (!value.is_string()) throw ToolError("the value of \"" + key + "\" is not a text");
            texts[key] = value.get<std::string>();
        }
    } catch (const wembric::json::JsonException& failure) {
        throw ToolError(path.filename().string() + " is not a language pack: " + failure.what());
    }
    return texts;
}

std::vector<std::string> CheckLanguagePack(const LanguagePackTexts& reference, const LanguagePackTexts& pack) {
    std::vector<std::string> problems;
    // Checked apart from the reference loop so that a missing "Culture" is reported once; that is
    // why the loop below skips this key.
    if (!pack.contains("Culture")) problems.push_back("has no \"Culture\" text");
    for (const auto& [key, text] : reference) {
        auto found = pack.find(key);
        if (found == pack.end()) {
            if (key != "Culture") problems.push_back("lacks \"" + key + "\"");
            continue;
        }
        if (found->second.empty() && !text.empty()) problems.push_back("has an empty text for \"" + key + "\"");
        std::set<int> expected = ArgumentsOf(text);
        std::set<int> actual = ArgumentsOf(found->second);
        // Only the sets of numbers are compared, not how often or in what order each argument
        // appears.
        if (expected != actual) {
            problems.push_back("\"" + key + "\" uses " + Join(actual) + " where the reference uses " + Join(expected));
        }
    }
    for (const auto& entry : pack) {
        if (!reference.contains(entry.first)) problems.push_back("has \"" + entry.first + "\", which the reference lacks");
    }
    return problems;
}

std::vector<std::string> CheckLanguageFolder(const fs::path& folder) {
    std::vector<std::string> problems;
    fs::path referencePath = folder / ReferencePackName;
    // english.lng also ends in ".lng", so below it is checked against itself, which still reports
    // a missing "Culture" text. A reference that cannot be read throws out of this function.
    if (!fs::is_regular_file(referencePath)) return {std::string(ReferencePackName) + " is missing"};
    LanguagePackTexts reference = ReadLanguagePack(referencePath);
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".lng") packs.push_back(entry.path());
    }
    // Sorting the paths gives the problems a fixed order, whatever order the directory listing
    // returns.
    std::sort(packs.begin(), packs.end());
    for (const auto& path : packs) {
        std::string name = path.filename().string();
        try {
            for (const auto& problem : CheckLanguagePack(reference, ReadLanguagePack(path))) {
                problems.push_back(name + ": " + problem);
            }
        } catch (const ToolError& failure) {
            problems.push_back(name + ": " + failure.what());
        }
    }
    return problems;
}

}  // namespace vantorel::tools
