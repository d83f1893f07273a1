/*
 * Prices, refuses and performs aura level purchases against the current game data. Each derived
 * aura only chooses which level and spent-points fields the shared steps read and write. Price,
 * RefusalCode and Buy all reread the level, so a level raised by Buy changes the next price at
 * once.
 */
#include "game/store/StoreItemAura.h"

#include <cmath>

#include "framework/forms/NumberText.h"
#include "framework/text/LanguagePack.h"
#include "game/common/SaturatingMath.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

// At level 3 the next level costs 4 points. Widening before adding keeps a level of INT32_MAX from
// wrapping.
int64_t StoreItemAura::Price() const { return int64_t{LevelOf(RuleSupport::CurrentGameData())} + 1; }

std::string StoreItemAura::BuyButtonText() const {
    return LanguagePack::GetString("AuraUpgradeButton", std::to_string(Price()));
}

int32_t StoreItemAura::RefusalCode() const {
    return RuleSupport::CurrentGameData().AchievementPoints < Price() ? 4 : 0;
}

bool StoreItemAura::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    GameDataStorage& data = RuleSupport::CurrentGameData();
    int64_t price = Price();
    // The points fall and the aura's spent count rises by the same price. The level is raised
    // last, so the price taken is that of the level bought.
    data.AchievementPoints = SaturatingAdd(data.AchievementPoints, -price);
    PointsSpentOf(data) = SaturatingAdd(PointsSpentOf(data), price);
    LevelOf(data) += 1;
    ConfirmPurchase("Menu/SkillUpgrade.ogg");
    return true;
}

std::string StoreItemLeaderAura::ToString() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // Ties go to the even neighbour, the default rounding mode.
    double percent = std::nearbyint(data.LeaderAuraBonus() * 100 - 100);
    // A bonus of 1.125 gives 12.5, which rounds to 12.
    return LanguagePack::GetString("AuraLeaderText", std::to_string(data.LeaderAuraLevel),
                                   wembric::NumberText::General(percent));
}

int32_t& StoreItemLeaderAura::LevelOf(GameDataStorage& data) const { return data.LeaderAuraLevel; }

int32_t& StoreItemLeaderAura::PointsSpentOf(GameDataStorage& data) const { return data.LeaderAuraPointsSpent; }

std::string StoreItemTimeAura::ToString() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    return LanguagePack::GetString("AuraTimeText", std::to_string(data.TimeAuraLevel),
                                   std::to_string(int64_t{data.TimeAuraLevel} * 5));
}

int32_t& StoreItemTimeAura::LevelOf(GameDataStorage& data) const { return data.TimeAuraLevel; }

int32_t& StoreItemTimeAura::PointsSpentOf(GameDataStorage& data) const { return data.TimeAuraPointsSpent; }

}  // namespace vantorel
