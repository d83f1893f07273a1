// The sound-learning menu: each item plays one of the game's signal sounds, so the player can
// learn what it means; the menu stays open. It keeps the framework's default menu options (no
// move, activate, edge, open or close sounds), so the only sound an item makes is its own. The
// last item closes the menu with the menu's enter sound and is the escape item.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class LearnSoundsMenu : public wembric::MenuScreen {
public:
    // The items' language-pack keys with the sounds they play, in menu order.
    static const std::vector<std::pair<std::string, std::string>>& SoundItems();

    LearnSoundsMenu();

    // The title text of "LearnSoundsTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Sets the item texts again, so a language change shows at once.
    void OnActivated(bool pushed) override;

private:
    void SetItemTexts();
    void close();

    std::shared_ptr<wembric::MenuItem> closeItem_;
};

}  // namespace vantorel
