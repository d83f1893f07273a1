/*
 * Builds the store's coin label and three category pages, each a list of newly made store entries
 * with its own buy button, and routes every list and button event to handlers that act on the list
 * it came from. Entries are held as shared_ptr<StoreItem>, the type SelectedEntry reads back.
 * RefreshTexts sets the coin label and all three buy texts; it runs after construction, on each
 * activation, on any list move and after a successful purchase.
 */
#include "shell/forms/StoreForm.h"

#include "entities/notation/NumberNotation.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/TabControl.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/storage/DataStorage.h"
#include "game/store/StoreItemResetAchievementPoints.h"
#include "game/store/StoreItemUnlock.h"
#include "game/store/StoreItemUpgrade.h"

namespace vantorel {

using wembric::AudioFormControl;
using wembric::LanguagePack;
using wembric::ListControl;

namespace {

// Makes one new entry per listed type, in the order given, each converted to the base pointer the
// lists expect.
template <class... Entries>
std::vector<std::shared_ptr<StoreItem>> NewEntries() {
    return {std::make_shared<Entries>()...};
}

}  // namespace

StoreForm::StoreForm() {
    Theme = Globals::FormTheme;
    Coins = std::make_shared<wembric::LabelControl>();
    Tabs = std::make_shared<wembric::TabControl>();
    Tabs->SetText(LanguagePack::GetString("StoreCatigories"));
    // The order of these calls is the order of the tab pages, since each call adds its page to
    // Tabs, which must already exist.
    Character = MakeCategory("StoreCatigoriesCharacter", "StoreCharacterBuy",
                             NewEntries<StoreItemPowerRecoveringUpgrade, StoreItemJumpFeature, StoreItemBallCatchFeature>());
    SkillItems = MakeCategory("SkillsPageTitle", "StoreSkillsBuy",
                              NewEntries<StoreItemSkillShadowStrike, StoreItemSkillImmateriality,
                                         StoreItemSkillSuperElasticity, StoreItemSkillObjectSpawner,
                                         StoreItemSkillMagnetism, StoreItemSkillBallLeap, StoreItemResetAchievementPoints>());
    Objects = MakeCategory("StoreCatigoriesObjects", "StoreObjectsBuy",
                           NewEntries<StoreItemMinObjectIncreaseUpgrade, StoreItemMineObject>());
    Close = std::make_shared<wembric::ButtonControl>();
    Close->Name = "StoreClose";
    Close->SetText(LanguagePack::GetString("OptionsScreenCloseButton"));
    Close->Clicked.Subscribe([this](AudioFormControl*) { closeOnClick(); });
    CancelControl = Close;
    // RefreshTexts reads all three categories, so it comes after them.
    RefreshTexts();
    Controls.Add(Coins);
    Controls.Add(Tabs);
    Controls.Add(Close);
}

StoreForm::Category StoreForm::MakeCategory(const std::string& pageKey, const std::string& buyName,
                                            const std::vector<std::shared_ptr<StoreItem>>& entries) {
    Category category{std::make_shared<ListControl>(), std::make_shared<wembric::ButtonControl>()};
    // All three lists share this name; only the buy buttons' names differ.
    category.Items->Name = "StoreItems";
    category.Items->UseDefaultTheme = false;
    for (const auto& entry : entries) category.Items->Items.emplace_back(entry, [entry] { return entry->ToString(); });
    // A move in any list refreshes every buy text, not only this page's.
    category.Items->IndexChanged.Subscribe(
        [this](AudioFormControl*, const ListControl::IndexChangedEventArgs&) { itemsOnIndexChanged(); });
    // The handlers capture this list so a click or purchase acts on its own page's selection.
    ListControl* list = category.Items.get();
    category.Items->Clicked.Subscribe([this, list](AudioFormControl*) { itemsOnClicked(*list); });
    category.Buy->Name = buyName;
    category.Buy->UseDefaultTheme = false;
    category.Buy->Clicked.Subscribe([this, list](AudioFormControl*) { buyOnClick(*list); });
    auto page = Tabs->AddPage(LanguagePack::GetString(pageKey));
    page->AddControls({category.Items, category.Buy});
    return category;
}

std::string StoreForm::Title() const { return GameUtils::GetTitleText("StoreTitle"); }

void StoreForm::OnActivated(bool pushed) {
    // Texts are refreshed before the base runs, so what the form shows on return follows the game
    // data.
    RefreshTexts();
    AudioForm::OnActivated(pushed);
}

void StoreForm::RefreshTexts() {
    const double coins = DataStorage::GameData->Coins;
    Coins->SetText(LanguagePack::GetString(
        "StoreCoins", wembric::NumberNotation::Format(coins, wembric::NumberNotation::DefaultRounding)));
    for (const Category* category : {&Character, &SkillItems, &Objects}) {
        // A list without a selection leaves its button's text unchanged.
        if (StoreItem* entry = SelectedEntry(*category->Items)) category->Buy->SetText(entry->BuyButtonText());
    }
}

StoreItem* StoreForm::SelectedEntry(const ListControl& list) {
    const wembric::ListItem* item = list.SelectedItem();
    if (item == nullptr) return nullptr;
    const auto* entry = item->As<std::shared_ptr<StoreItem>>();
    return entry ? entry->get() : nullptr;
}

void StoreForm::itemsOnIndexChanged() { RefreshTexts(); }

void StoreForm::itemsOnClicked(const ListControl& list) {
    StoreItem* entry = SelectedEntry(list);
    if (entry != nullptr && Stack != nullptr) Stack->Push(entry->CreateInfoMenu());
}

void StoreForm::buyOnClick(const ListControl& list) {
    StoreItem* entry = SelectedEntry(list);
    // Texts change only when Buy returns true.
    if (entry != nullptr && entry->Buy()) RefreshTexts();
}

void StoreForm::closeOnClick() {
    // Pops only when this form is the top screen, so a late click cannot pop another screen.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace vantorel
