// The language menu: one item per language pack in "data/languages/", spoken by its file name.
// Choosing one makes it the current pack (with the English fallback for cultures other than "ru"
// and "en"), stores it in the options and writes them. At the first start no pack is loaded yet,
// so the title is a fixed text; that menu has no close item and Escape does nothing, because a
// language must be chosen; it continues the start once a pack is chosen. Opened later from the
// options, it has a close item, which Escape activates.
#pragma once

#include <memory>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class LanguageSelectMenuClass : public wembric::MenuScreen {
public:
    static constexpr const char* PacksFolder = "data/languages/";
    static constexpr const char* MenuTitle = "Select language.";

    explicit LanguageSelectMenuClass(bool firstRun);

    // The menu continues the start once a pack is chosen.
    const bool FirstRun;

    // "data/languages/" + name + ".lng".
    static std::string PackPath(const std::string& name);

    // Sets the close item's text again, so a language chosen elsewhere shows at once.
    void OnActivated(bool pushed) override;

private:
    void onClicked(wembric::MenuItem* item);
    void close();

    std::shared_ptr<wembric::MenuItem> closeItem_;
};

}  // namespace vantorel
