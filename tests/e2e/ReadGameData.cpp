// Prints the game data a program folder holds ("userData/save.dat", decrypted under the save
// password) as its JSON text, so an end-to-end test can read what the program saved.
//
//     read_game_data <save file>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <save file>\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        std::string text = wembric::EncryptionProvider::DecryptString(bytes, vantorel::settings::SavePassword);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], failure.what());
        return 1;
    }
}
