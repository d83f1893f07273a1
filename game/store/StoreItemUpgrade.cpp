/*
 * Carries out the coin upgrades: each subclass points LevelOf at its level field and PriceOf at
 * the game data's price for the next level, and the shared methods here build the store texts,
 * decide refusals and perform the purchase. Buy asks RefusalCode first, so the two checks stay in
 * one place.
 */
#include "game/store/StoreItemUpgrade.h"

#include "entities/notation/NumberNotation.h"
#include "framework/text/LanguagePack.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

std::string StoreItemUpgrade::ToString() const {
    return LanguagePack::GetString("StoreItem" + Name() + "Text", std::to_string(LevelOf(RuleSupport::CurrentGameData())));
}

std::string StoreItemUpgrade::BuyButtonText() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    if (LevelOf(data) >= TopLevel) return LanguagePack::GetString("StoreButtonUpgradeMaxed");
    std::string price = wembric::NumberNotation::Format(PriceOf(data), wembric::NumberNotation::DefaultRounding);
    return LanguagePack::GetString("StoreButtonUpgrade", price);
}

int32_t StoreItemUpgrade::RefusalCode() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // The top level is checked first, so a maxed upgrade with too few coins still refuses with 2,
    // not 1.
    if (LevelOf(data) >= TopLevel) return 2;
    if (data.Coins < PriceOf(data)) return 1;
    return 0;
}

bool StoreItemUpgrade::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // The price is read before the level rises, so the player pays for the level being bought;
    // swapping these two lines would charge the next level's price.
    data.Coins -= PriceOf(data);
    LevelOf(data) += 1;
    ConfirmPurchase("Menu/StoreBuy.ogg");
    return true;
}

int32_t& StoreItemPowerRecoveringUpgrade::LevelOf(GameDataStorage& data) const { return data.PowerRecoveringLevel; }

int32_t StoreItemPowerRecoveringUpgrade::PriceOf(const GameDataStorage& data) const {
    return data.PowerRecoveringPrice();
}

int32_t& StoreItemMinObjectIncreaseUpgrade::LevelOf(GameDataStorage& data) const { return data.MinObjectIncreaseLevel; }

int32_t StoreItemMinObjectIncreaseUpgrade::PriceOf(const GameDataStorage& data) const {
    return data.MinObjectIncreasePrice();
}

}  // namespace vantorel
