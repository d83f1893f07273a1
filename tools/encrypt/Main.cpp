// vantorel_encrypt: encrypts one file for the program's data folder.
//
//   vantorel_encrypt sound <input> <output>
//       Encrypts a sound under the password its name derives. The name is the output's file name
//       (the loader derives the same password from the name the game plays, e.g. "Menu/Music.ogg").
//   vantorel_encrypt file <input> <output> (--setting options|save|theme | --password-env NAME |
//                                           --password-file PATH)
//       Encrypts any file under a given password: one of the build's settings, the value of an
//       environment variable, or the first line of a file. Passwords are never taken as arguments,
//       so they do not show in process lists or shell histories.
//
// The output is written whole or not at all (temporary file in the same folder, fsync, rename);
// missing folders are created.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/sound/SoundFileCipher.h"
#include "tools/common/FileOutput.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using vantorel::tools::ReadFileBytes;
using vantorel::tools::ToolError;
using vantorel::tools::WriteFileAtomically;

constexpr const char* Usage =
    "usage: vantorel_encrypt sound <input> <output>\n"
    "       vantorel_encrypt file <input> <output> (--setting options|save|theme |\n"
    "                                               --password-env NAME | --password-file PATH)\n";

std::string SettingPassword(const std::string& name) {
    if (name == "options") return vantorel::settings::OptionsPassword;
    if (name == "save") return vantorel::settings::SavePassword;
    if (name == "theme") return vantorel::settings::ThemePassword;
    throw ToolError("unknown setting \"" + name + "\" (options, save or theme)");
}

std::string EnvironmentPassword(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) throw ToolError("the environment variable " + name + " is not set");
    return value;
}

std::string FilePassword(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::string line;
    if (!stream || !std::getline(stream, line)) throw ToolError("cannot read a password from " + path.string());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string PasswordFromOption(const std::string& option, const std::string& value) {
    if (option == "--setting") return SettingPassword(value);
    if (option == "--password-env") return EnvironmentPassword(value);
    if (option == "--password-file") return FilePassword(value);
    throw ToolError("unknown option " + option);
}

int Run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "sound") {
        Bytes plain = ReadFileBytes(args[1]);
        WriteFileAtomically(args[2], wembric::SoundFileCipher::Encrypt(plain, fs::path(args[2]).filename().string()));
        return 0;
    }
    if (args.size() == 5 && args[0] == "file") {
        std::string password = PasswordFromOption(args[3], args[4]);
        Bytes plain = ReadFileBytes(args[1]);
        Bytes passwordBytes(password.begin(), password.end());
        WriteFileAtomically(args[2], wembric::EncryptionProvider::Encrypt(plain, passwordBytes));
        return 0;
    }
    std::cerr << Usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Run(args);
    } catch (const std::exception& failure) {
        std::cerr << "vantorel_encrypt: " << failure.what() << '\n';
        return 1;
    }
}
