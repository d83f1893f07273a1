// Checks the language packs against the reference pack (english.lng): every pack must be a JSON
// object of strings under the framework's rules, hold a "Culture" text and every key of the
// reference, no key the reference lacks, no empty text where the reference has one, and in each
// text the same "%n" arguments as the reference text, so no translation loses or invents an
// argument the game passes.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::tools {

using LanguagePackTexts = std::map<std::string, std::string>;

// The reference pack's file name.
inline constexpr const char* ReferencePackName = "english.lng";

// The argument numbers a text uses: n for every "%n" ("%1" .. "%99").
std::set<int> ArgumentsOf(std::string_view text);

// Reads a pack file; ToolError when it is not a JSON object of strings.
LanguagePackTexts ReadLanguagePack(const std::filesystem::path& path);

// The problems of one pack against the reference, one sentence each; empty when it is complete.
std::vector<std::string> CheckLanguagePack(const LanguagePackTexts& reference, const LanguagePackTexts& pack);

// Checks every "*.lng" file of the folder against its english.lng; each problem is prefixed with
// the pack's file name. A folder without the reference pack is a problem too.
std::vector<std::string> CheckLanguageFolder(const std::filesystem::path& folder);

}  // namespace vantorel::tools
