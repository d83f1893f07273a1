// vantorel_manifest: writes the install manifest of a program folder.
//
//   vantorel_manifest <program folder> <game version> <entry>...
//       Describes the named entries of the folder (for example Vantorel data docs lib) with the
//       given version ("1.0.0") and writes <program folder>/data/state.dat whole or not at all.
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/FileOutput.h"
#include "tools/manifest/ManifestBuilder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) {
        std::cerr << "usage: vantorel_manifest <program folder> <game version> <entry>...\n";
        return 2;
    }
    auto version = wembric::Version::TryParse(args[1]);
    if (!version) {
        std::cerr << "vantorel_manifest: \"" << args[1] << "\" is not a version\n";
        return 2;
    }
    try {
        vantorel::tools::WriteManifest(args[0], std::vector<std::string>(args.begin() + 2, args.end()), *version);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vantorel_manifest: " << failure.what() << '\n';
        return 1;
    }
}
