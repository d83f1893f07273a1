/*
 * Sells a refund of every spent achievement point for a fixed coin price, in two steps. Buy runs
 * the checks and shows a yes/no question. performReset, run by the yes button, takes the coins and
 * does the refund, reading the current game data afresh when the answer comes.
 */
#include "game/store/StoreItemResetAchievementPoints.h"

#include <stdexcept>

#include "entities/dialogs/MessageBox.h"
#include "framework/core/Game.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::LanguagePack;
using wembric::MessageBox;

std::string StoreItemResetAchievementPoints::ToString() const {
    return LanguagePack::GetString("StoreItemResetAchievementPointsText");
}

std::string StoreItemResetAchievementPoints::BuyButtonText() const {
    return LanguagePack::GetString("StoreButtonReset", std::to_string(Price));
}

int32_t StoreItemResetAchievementPoints::RefusalCode() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // The nothing-spent check comes first, so a player with nothing spent hears code 5 even when
    // short of coins.
    if (data.GetAchievementPointsSpent() == 0) return 5;
    if (data.Coins < Price) return 1;
    return 0;
}

bool StoreItemResetAchievementPoints::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    // The question needs the start-up's theme and game object.
    if (!Globals::FormTheme) throw std::logic_error("The form theme is not loaded");
    if (!Globals::Game) throw std::logic_error("The game object is not set");
    // Both checks throw before the sound, so a failed start plays nothing.
    RuleSupport::PlayMenuSound("Menu/Enter.ogg");
    // performReset is static, so the yes button holds a plain function that needs no live entry.
    Globals::Game->Screens.Push(std::make_shared<MessageBox>(
        Globals::FormTheme, LanguagePack::GetString("StoreItemResetAchievementPointsQuestion"),
        MessageBox::Button{LanguagePack::GetString("YesOrNoScreenNo"), nullptr},
        std::vector<MessageBox::Button>{{LanguagePack::GetString("YesOrNoScreenYes"), &performReset}}));
    return true;
}

void StoreItemResetAchievementPoints::performReset() {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    data.Coins -= Price;
    data.ResetAchievementPoints();
    RuleSupport::PlayMenuSound("Menu/StoreBuy.ogg");
    // Saving last stores the coin change and the refund together.
    DataStorage::SaveGameData();
}

}  // namespace vantorel
