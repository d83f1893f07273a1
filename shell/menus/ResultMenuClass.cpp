/*
 * Shows two items, the points and the reward coins, and routes either one to the close callback
 * along with the activated item. Both texts come from the shared point counter and are refreshed
 * on every activation, so they show the figures as they stand when the menu reaches the top.
 */
#include "shell/menus/ResultMenuClass.h"

#include <cstdint>
#include <string>
#include <utility>

#include "entities/notation/NumberNotation.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/points/GamePointCounter.h"

namespace vantorel {

namespace {

using wembric::LanguagePack;

std::string Figure(int32_t value) {
    return wembric::NumberNotation::Format(value, wembric::NumberNotation::DefaultRounding);
}

}  // namespace

ResultMenuClass::ResultMenuClass(CloseHandler closeCallback) : CloseCallback(std::move(closeCallback)) {
    Options = Globals::ResultMenuOptions();
    PointsItem = AddItem("");
    CoinsItem = AddItem("");
    // Binds every item in Items at this moment, which means the two just added. An item added
    // later would not be bound.
    for (const auto& item : Items) item->Clicked.Subscribe([this](wembric::MenuItem* sender) { onClick(sender); });
    RefreshTexts();
}

std::string ResultMenuClass::Title() const { return GameUtils::GetTitleText("GameResultScreenTitle"); }

void ResultMenuClass::OnActivated(bool pushed) {
    RefreshTexts();
    MenuScreen::OnActivated(pushed);
}

void ResultMenuClass::RefreshTexts() {
    const GamePointCounter& counter = Globals::PointCounter();
    PointsItem->Text = LanguagePack::GetString("GameResultScreenPoints", Figure(counter.Points));
    CoinsItem->Text = LanguagePack::GetString("GameResultScreenCoins", Figure(counter.RewardCoins));
}

void ResultMenuClass::onClick(wembric::MenuItem* item) {
    // With an empty callback an activation does nothing and the menu stays open.
    if (CloseCallback) CloseCallback(item);
}

}  // namespace vantorel
