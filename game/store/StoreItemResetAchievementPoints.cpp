#include "game/store/StoreItemResetAchievementPoints.h"

#include <stdexcept>

#include "framework/text/LanguagePack.h"
#include "game/stats/RuleSupport.h"
#include "game/stats/ShellLink.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

StoreItemResetAchievementPoints::StoreItemResetAchievementPoints(AskYesNo askYesNo) : askYesNo_(std::move(askYesNo)) {
    if (!askYesNo_) throw std::invalid_argument("The refund needs a way to ask its question");
}

std::string StoreItemResetAchievementPoints::ToString() const {
    return LanguagePack::GetString("StoreItemResetAchievementPointsText");
}

std::string StoreItemResetAchievementPoints::BuyButtonText() const {
    return LanguagePack::GetString("StoreButtonReset", std::to_string(Price));
}

int32_t StoreItemResetAchievementPoints::RefusalCode() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    if (data.GetAchievementPointsSpent() == 0) return 5;
    if (data.Coins < Price) return 1;
    return 0;
}

bool StoreItemResetAchievementPoints::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    ShellLink::PlayMenuSound("Menu/Enter.ogg");
    askYesNo_(LanguagePack::GetString("StoreItemResetAchievementPointsQuestion"),
              LanguagePack::GetString("YesOrNoScreenYes"), LanguagePack::GetString("YesOrNoScreenNo"),
              &StoreItemResetAchievementPoints::performReset);
    return true;
}

void StoreItemResetAchievementPoints::performReset() {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    data.Coins -= Price;
    data.ResetAchievementPoints();
    ShellLink::PlayMenuSound("Menu/StoreBuy.ogg");
    DataStorage::SaveGameData();
}

}  // namespace vantorel
