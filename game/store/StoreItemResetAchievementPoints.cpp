#include "game/store/StoreItemResetAchievementPoints.h"

#include "entities/dialogs/MessageBox.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/stats/RuleSupport.h"
#include "game/stats/ShellLink.h"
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
    if (data.GetAchievementPointsSpent() == 0) return 5;
    if (data.Coins < Price) return 1;
    return 0;
}

bool StoreItemResetAchievementPoints::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    std::shared_ptr<wembric::AudioFormTheme> theme = ShellLink::FormTheme();
    wembric::ScreenStack& screens = ShellLink::Screens();
    ShellLink::PlayMenuSound("Menu/Enter.ogg");
    screens.Push(std::make_shared<MessageBox>(
        theme, LanguagePack::GetString("StoreItemResetAchievementPointsQuestion"),
        MessageBox::Button{LanguagePack::GetString("YesOrNoScreenNo"), nullptr},
        std::vector<MessageBox::Button>{{LanguagePack::GetString("YesOrNoScreenYes"), &performReset}}));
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
