// The coin store, opened from the main menu: the coin balance, then a tab control of three pages
// (character, skills, objects), each with a list of store entries and a buy button for the
// selected entry. Enter on an entry reads out its information; the buy button buys it. The labels
// follow the game data after every purchase, every move in a list and every return to the form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/forms/AudioForm.h"

namespace wembric {
class ButtonControl;
class LabelControl;
class ListControl;
class TabControl;
}  // namespace wembric

namespace vantorel {

class StoreItem;

class StoreForm : public wembric::AudioForm {
public:
    // One list and buy button of a page.
    struct Category {
        std::shared_ptr<wembric::ListControl> Items;
        std::shared_ptr<wembric::ButtonControl> Buy;
    };

    // Builds every control with new store entries.
    StoreForm();

    // "StoreTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Refreshes the texts, then speaks as every form does.
    void OnActivated(bool pushed) override;

    // The coins label and each buy button's text for the selected entry of its list.
    void RefreshTexts();

    std::shared_ptr<wembric::LabelControl> Coins;
    std::shared_ptr<wembric::TabControl> Tabs;
    Category Character;
    Category SkillItems;
    Category Objects;
    std::shared_ptr<wembric::ButtonControl> Close;

private:
    Category MakeCategory(const std::string& pageKey, const std::string& buyName,
                          const std::vector<std::shared_ptr<StoreItem>>& entries);
    // The selected entry of a list, or null when it is empty.
    static StoreItem* SelectedEntry(const wembric::ListControl& list);

    void itemsOnIndexChanged();
    // Opens the information menu of the list's selected entry.
    void itemsOnClicked(const wembric::ListControl& list);
    // Buys the list's selected entry.
    void buyOnClick(const wembric::ListControl& list);
    void closeOnClick();
};

}  // namespace vantorel
