// vantorel_sounds: builds the game's sounds from their recipes.
//
//   vantorel_sounds <recipe folder> <output folder> [--plain]
//       Every "<folder>/<Name>.json" recipe becomes "<output folder>/<folder>/<Name>.ogg",
//       encrypted under the password its name derives (plain Ogg Vorbis with --plain, for
//       listening while writing recipes).
#include <iostream>
#include <string>
#include <vector>

#include "tools/sounds/SoundBuilder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool plain = args.size() == 3 && args[2] == "--plain";
    if (args.size() != 2 && !plain) {
        std::cerr << "usage: vantorel_sounds <recipe folder> <output folder> [--plain]\n";
        return 2;
    }
    try {
        auto names = vantorel::tools::BuildSounds(args[0], args[1], plain);
        std::cout << "vantorel_sounds: " << names.size() << " sounds\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vantorel_sounds: " << failure.what() << '\n';
        return 1;
    }
}
