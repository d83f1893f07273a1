/*
 * Builds a menu from the language pack names found in the packs folder. Choosing a name stores it
 * in the options, loads that pack from its path, pops the menu, goes on to the first screen on the
 * first run, and then saves the options. Outside the first run a close item is added and made the
 * Escape item, and its text is set again on each activation.
 */
#include "shell/menus/LanguageSelectMenuClass.h"

#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/Game1.h"

namespace vantorel {

namespace {
constexpr const char* CloseKey = "OptionsScreenCloseButton";
}  // namespace

LanguageSelectMenuClass::LanguageSelectMenuClass(bool firstRun) : FirstRun(firstRun) {
    Options = Globals::MenuOptions();
    SetTitle(MenuTitle);
    for (const std::string& name : wembric::LanguagePack::GetPackNames(PacksFolder)) {
        // onClicked reads the item's text back as the pack name, so the text must stay the bare
        // name; for example "en" loads "data/languages/en.lng".
        AddItem(name)->Clicked.Subscribe([this](wembric::MenuItem* item) { onClicked(item); });
    }
    // On the first run closeItem_ stays null, which is why OnActivated checks it before use.
    if (!FirstRun) {
        closeItem_ = AddItem(wembric::LanguagePack::GetString(CloseKey));
        closeItem_->Clicked.Subscribe([this](wembric::MenuItem*) { close(); });
        EscapeItem = closeItem_;
    }
}

std::string LanguageSelectMenuClass::PackPath(const std::string& name) { return PacksFolder + name + ".lng"; }

void LanguageSelectMenuClass::OnActivated(bool pushed) {
    if (closeItem_) closeItem_->Text = wembric::LanguagePack::GetString(CloseKey);
    MenuScreen::OnActivated(pushed);
}

void LanguageSelectMenuClass::onClicked(wembric::MenuItem* item) {
    std::string name = item->Text;
    DataStorage::Options->LanguagePackName = name;
    wembric::LanguagePack::LoadWithFallback(PackPath(name));
    // The menu leaves the stack before the first screen is shown, so on the first run it does not
    // sit under that screen.
    close();
    if (FirstRun) Game1::Instance().ShowFirstScreen();
    // The options are saved only after the new pack name was stored in them above.
    DataStorage::SaveOptions();
}

void LanguageSelectMenuClass::close() {
    if (Stack) Stack->Pop();
}

}  // namespace vantorel
