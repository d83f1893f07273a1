// The main menu, under every other screen of the game once the logo has given way to it: start a
// game (through the game mode form), the profile, the store, the options, the recordings and the
// exit. Escape does nothing here; the game is left through the last item. The item texts are set
// again every time the menu comes back to the top, so a language or notation change made in a form
// shows at once.
#pragma once

#include <memory>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class MainMenuClass : public wembric::MenuScreen {
public:
    // The recordings menu lists the files of this folder with this extension.
    static constexpr const char* RecordingsDirectory = "userData/recordings/";
    static constexpr const char* RecordingsExtension = ".wrc";

    // Six items in the game's menu options; their texts come from RefreshTexts.
    MainMenuClass();

    // "MainMenuTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Sets the item texts again, then speaks the title and the current item.
    void OnActivated(bool pushed) override;
    // The item texts from the current language pack.
    void RefreshTexts();

    std::shared_ptr<wembric::MenuItem> StartGameItem;
    std::shared_ptr<wembric::MenuItem> ProfileItem;
    std::shared_ptr<wembric::MenuItem> StoreItem;
    std::shared_ptr<wembric::MenuItem> OptionsItem;
    std::shared_ptr<wembric::MenuItem> RecordingsItem;
    std::shared_ptr<wembric::MenuItem> ExitGameItem;

private:
    void startGameOnClicked();
    void profileOnClicked();
    void storeOnClicked();
    void optionsOnClicked();
    void recordingsOnClicked();
    void exitGameOnClicked();
    // After each player screen of the recordings menu closes.
    void playClickSound();
    // When the recordings menu closes: the music goes on where it was paused.
    void menuCloseCallback();
};

}  // namespace vantorel
