// The welcome menu at the first launch: a few lines that introduce the game and tell where the
// player's guide lies, an item that opens the guide with the desktop's default program, and an
// item that goes on to the logo. It has no title and no escape item.
#pragma once

#include <filesystem>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class WelcomeMenu : public wembric::MenuScreen {
public:
    WelcomeMenu();

    // The guide in the current culture's language: "docs/" + code + "/readme.html" below the
    // current directory.
    const std::filesystem::path DocPath;

    // The two-letter language code of the current culture ("ru" of "ru-RU"); "en" when the
    // culture does not begin with two letters, so the guide's path never leaves "docs/".
    static std::string LanguageCode();
    // "docs/" + LanguageCode() + "/readme.html".
    static std::string RelativeDocPath();

private:
    void docOpen();
    void close();
};

}  // namespace vantorel
