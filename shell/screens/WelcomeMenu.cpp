#include "shell/screens/WelcomeMenu.h"

#include <memory>

#include "framework/core/Culture.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/MainClass.h"
#include "shell/screens/DocumentLauncher.h"
#include "shell/screens/LogoScreen.h"
#include "shell/screens/ShellDialogs.h"

namespace vantorel {

using wembric::LanguagePack;

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

WelcomeMenu::WelcomeMenu() : DocPath(std::filesystem::current_path() / RelativeDocPath()) {
    Options = Globals::StoreInfoMenuOptions();
    AddItem(LanguagePack::GetString("WelcomeMenu1"), false);
    AddItem(LanguagePack::GetString("WelcomeMenu2"), false);
    AddItem(LanguagePack::GetString("WelcomeMenu3", RelativeDocPath()), false);
    AddItem(LanguagePack::GetString("WelcomeMenu4"))->Clicked.Subscribe([this](wembric::MenuItem*) { docOpen(); });
    AddItem(LanguagePack::GetString("WelcomeMenu5"), false);
    AddItem(LanguagePack::GetString("WelcomeMenu6"))->Clicked.Subscribe([this](wembric::MenuItem*) { close(); });
}

std::string WelcomeMenu::LanguageCode() {
    std::string culture = wembric::Culture::CurrentUICulture();
    bool twoLetters = culture.size() >= 2 && IsAsciiLetter(culture[0]) && IsAsciiLetter(culture[1]) &&
                      (culture.size() == 2 || culture[2] == '-');
    if (!twoLetters) return "en";
    return {Lower(culture[0]), Lower(culture[1])};
}

std::string WelcomeMenu::RelativeDocPath() { return "docs/" + LanguageCode() + "/readme.html"; }

void WelcomeMenu::docOpen() {
    ShellDialogs::PlayEnterSound();
    // A desktop without an opener for the guide is no reason to end the game: the failure is
    // logged and the error sound tells the player that nothing opened.
    try {
        DocumentLauncher::Open(DocPath);
    } catch (const std::exception&) {
        MainClass::ExceptionIntoFile(std::current_exception());
        ShellDialogs::PlayMenuSound(ShellDialogs::ErrorSound);
    }
}

void WelcomeMenu::close() {
    wembric::ScreenStack& screens = ShellDialogs::Screens();
    // The stack may hold the last reference to this menu: nothing of it is used after the pop.
    screens.Pop();
    DataStorage::Options->FirstLaunch = false;
    DataStorage::SaveOptions();
    screens.Push(std::make_shared<LogoScreen>());
}

}  // namespace vantorel
