// Reading the framework's JSON files at their size cap, side by side with nlohmann's plain
// json::parse of the same bytes (an unordered std::map tree, the floor for any reader built on the
// same parser). Each benchmark takes the file size in bytes as its argument; 16 MiB is the cap of
// both files.
//   BM_LanguagePack_Load: LanguagePack::Load of a pack file (reading, parsing, the key table).
//   BM_KeyConfig_TryParse: KeyMap::TryParse of a key configuration (parsing, blocks and actions).
//   BM_*_PlainParse: nlohmann::json::parse of the same text.
//   BM_*_OrderedParse: nlohmann::ordered_json::parse, the way both files were read before: its
//     ordered object searches every earlier member for each new one, so only 1 MiB is run.
//   BM_KeyConfig_TryParseAndMerge: what start-up does with a stored configuration, reading it and
//     merging it into default bindings, for ten actions holding all the shortcuts of the file.
//
// Release build, medians of 3 repetitions in one run (--benchmark_repetitions=3) on the shared
// 8-core machine (Debian 12, g++ 12, load average about 27), wall time:
//   size      Load   PlainParse | TryParse  PlainParse | TryParseAndMerge | OrderedParse pack / keys
//   1 MiB    21 ms      33 ms   |   15 ms      15 ms   |      17 ms       |    354 ms / 44 ms
//   4 MiB   146 ms     180 ms   |   63 ms      69 ms   |      71 ms       |
//   16 MiB  420 ms     481 ms   |  229 ms     206 ms   |     306 ms       |
// so at the cap our readers take 0.9x (pack) and 1.1x (key configuration) the plain parse, and
// every reader grows in step with the size. The readers before these, built and run the same way
// (one repetition): pack 654 ms at 1 MiB and 12.2 s at 4 MiB, key configuration 29 ms and 297 ms,
// read and merge 243 ms and 4.9 s; four times the size took 10 to 20 times as long.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "framework/keys/KeyMap.h"
#include "framework/keys/KeyMapFactory.h"
#include "framework/text/LanguagePack.h"

namespace {

using namespace wembric;

constexpr int64_t MiB = 1024 * 1024;

// The file size a benchmark runs with.
std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// A pack as the game's packs look: indented, one text per line, Latin and Cyrillic texts with
// argument tokens, up to `size` bytes.
std::string LanguagePackText(std::size_t size) {
    const std::string texts[] = {
        "Level %1 of %2",
        "\xD0\xA3\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD0\xBD\xD1\x8C %1 \xD0\xB8\xD0\xB7 %2",
        "Press Enter to buy the upgrade for %1 coins.",
        "\\\"Quoted\\\" text with a tab\\tand a line\\nbreak",
    };
    std::string text = "{\n";
    std::string entry;
    for (int index = 0;; ++index) {
        entry = std::string(index == 0 ? "" : ",\n") + "  \"MenuItemText" + std::to_string(index) + "\": \"" +
                texts[index % 4] + "\"";
        if (text.size() + entry.size() + 2 > size) break;
        text += entry;
    }
    return text + "\n}";
}

// A key configuration as KeyMap::ToString writes it: blocks of actions with one to three
// shortcuts each, up to `size` bytes.
std::string KeyConfigText(std::size_t size) {
    std::string text = "{\n  \"KeyBlocks\": {";
    const std::string close = "\n      }\n    }\n  }\n}";
    constexpr int ActionsPerBlock = 20000;
    std::string entry;
    for (int index = 0;; ++index) {
        bool newBlock = index % ActionsPerBlock == 0;
        entry.clear();
        if (newBlock && index > 0) entry += "\n      }\n    },";
        if (newBlock) entry += "\n    \"Block" + std::to_string(index / ActionsPerBlock) + "\": {\n      \"KeyActions\": {";
        if (!newBlock) entry += ",";
        entry += "\n        \"Action" + std::to_string(index) + "\": {\n          \"KeyShortcuts\": [";
        for (int shortcut = 0; shortcut <= index % 3; ++shortcut) {
            entry += shortcut == 0 ? "\n" : ",\n";
            entry += "            {\n              \"ShortcutFlags\": " + std::to_string(1 << (index + shortcut) % 12) +
                     ",\n              \"Key\": " + std::to_string(4 + (index + shortcut) % 100) + "\n            }";
        }
        entry += "\n          ]\n        }";
        if (text.size() + entry.size() + close.size() > size) break;
        text += entry;
    }
    return text + close;
}

// A key configuration for the merge: ten actions of one block, each with as many shortcuts as fit
// in `size` bytes (every flag combination of the modifier bits over many keys), the first two
// actions sharing half of theirs.
std::string MergeConfigText(std::size_t size) {
    constexpr int Actions = 10;
    const std::size_t perAction = size / Actions;
    std::string text = "{\"KeyBlocks\": {\"Game\": {\"KeyActions\": {";
    for (int action = 0; action < Actions; ++action) {
        std::string list;
        for (int index = 0; list.size() + 48 < perAction; ++index) {
            int key = 4 + (action == 1 && index % 2 == 0 ? 0 : action) * 100000 + index / 4096;
            list += std::string(list.empty() ? "" : ", ") + "{\"ShortcutFlags\": " + std::to_string(index % 4096) +
                    ", \"Key\": " + std::to_string(key) + "}";
        }
        text += std::string(action == 0 ? "" : ", ") + "\"Action" + std::to_string(action) + "\": {\"KeyShortcuts\": [" +
                list + "]}";
    }
    return text + "}}}}";
}

// The pack file of each size, written once into a temporary folder that goes at exit.
class PackFiles {
public:
    ~PackFiles() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    const std::string& Of(std::size_t size) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "wembric-bench-XXXXXX").string();
            folder_ = ::mkdtemp(pattern.data());
        }
        auto& path = paths_[size];
        if (path.empty()) {
            path = (folder_ / ("pack" + std::to_string(size) + ".lng")).string();
            std::ofstream(path, std::ios::binary) << LanguagePackText(size);
        }
        return path;
    }

private:
    std::filesystem::path folder_;
    std::map<std::size_t, std::string> paths_;
};

PackFiles packFiles;

void BM_LanguagePack_Load(benchmark::State& state) {
    const std::string& path = packFiles.Of(Size(state));
    for (auto _ : state) LanguagePack::Load(path);
    state.SetBytesProcessed(state.iterations() * state.range(0));
    LanguagePack::Reset();
}

// nlohmann's own parse of the text into its tree type Json.
template <class Json>
void NlohmannParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_LanguagePack_PlainParse(benchmark::State& state) {
    NlohmannParse<nlohmann::json>(state, LanguagePackText(Size(state)));
}

void BM_KeyConfig_TryParse(benchmark::State& state) {
    std::string text = KeyConfigText(Size(state));
    for (auto _ : state) {
        auto map = KeyMap::TryParse(text);
        if (!map) state.SkipWithError("the key configuration was not read");
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KeyConfig_PlainParse(benchmark::State& state) { NlohmannParse<nlohmann::json>(state, KeyConfigText(Size(state))); }

void BM_LanguagePack_OrderedParse(benchmark::State& state) {
    NlohmannParse<nlohmann::ordered_json>(state, LanguagePackText(Size(state)));
}

void BM_KeyConfig_OrderedParse(benchmark::State& state) {
    NlohmannParse<nlohmann::ordered_json>(state, KeyConfigText(Size(state)));
}

void BM_KeyConfig_TryParseAndMerge(benchmark::State& state) {
    std::string text = MergeConfigText(Size(state));
    for (auto _ : state) {
        KeyMapFactory factory;
        factory.StartNewCreation();
        factory.AddKeyBlock("Game");
        for (int action = 0; action < 12; ++action) {
            factory.AddKeyActionToLastBlock("Action" + std::to_string(action), KeyPressCheckMethod::CheckPress,
                                            KeyMapFactory::CreateShortcuts({{.Key = static_cast<WbKeys>(4 + action)}}));
        }
        std::shared_ptr<KeyMap> defaults = factory.GetResult();
        auto stored = KeyMap::TryParse(text);
        if (!stored) state.SkipWithError("the key configuration was not read");
        benchmark::DoNotOptimize(defaults->Merge(*stored));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1 * MiB)->Arg(4 * MiB)->Arg(16 * MiB)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LanguagePack_Load)->Apply(Sizes);
BENCHMARK(BM_LanguagePack_PlainParse)->Apply(Sizes);
BENCHMARK(BM_KeyConfig_TryParse)->Apply(Sizes);
BENCHMARK(BM_KeyConfig_PlainParse)->Apply(Sizes);
BENCHMARK(BM_LanguagePack_OrderedParse)->Arg(1 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyConfig_OrderedParse)->Arg(1 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyConfig_TryParseAndMerge)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
