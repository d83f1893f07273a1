// vantorel_langcheck: checks the language packs of a folder against its english.lng.
//
//   vantorel_langcheck <language folder>
//       Prints every problem (a missing or extra key, an empty text, different "%n" arguments, a
//       file that is not a pack) and exits with 1 when there is one.
#include <iostream>
#include <string>

#include "tools/langcheck/LanguagePackCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vantorel_langcheck <language folder>\n";
        return 2;
    }
    try {
        auto problems = vantorel::tools::CheckLanguageFolder(argv[1]);
        for (const auto& problem : problems) std::cerr << problem << '\n';
        if (!problems.empty()) return 1;
        std::cout << "vantorel_langcheck: every pack is complete\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vantorel_langcheck: " << failure.what() << '\n';
        return 1;
    }
}
