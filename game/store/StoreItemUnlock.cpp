/*
 * Handles one-time unlocks bought with coins. The shared texts and Buy work through OwnedFlag, a
 * reference to a bool in the current game data that each derived entry picks, so ownership is read
 * and set through the same field. Skill entries find their flag by kind and build their key word
 * from the kind's enumerator name.
 */
#include "game/store/StoreItemUnlock.h"

#include <stdexcept>

#include "entities/notation/NumberNotation.h"
#include "framework/text/LanguagePack.h"
#include "game/skills/SkillRules.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

namespace {

// Prices under 10,000 read as their digits; larger ones follow the chosen number notation.
std::string PriceText(int32_t price) {
    if (price < 10000) return std::to_string(price);
    return wembric::NumberNotation::Format(price, wembric::NumberNotation::DefaultRounding);
}

}  // namespace

std::string StoreItemUnlock::ToString() const { return LanguagePack::GetString("StoreItem" + Name() + "Text"); }

std::string StoreItemUnlock::BuyButtonText() const {
    if (OwnedFlag(RuleSupport::CurrentGameData())) return LanguagePack::GetString(ownedButtonKey_);
    return LanguagePack::GetString("StoreButtonUnlock", PriceText(price_));
}

int32_t StoreItemUnlock::RefusalCode() const {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // Ownership is checked before coins, so an owned entry reports its own ownedCode_ rather than
    // 1.
    if (OwnedFlag(data)) return ownedCode_;
    if (data.Coins < price_) return 1;
    return 0;
}

bool StoreItemUnlock::Buy() {
    if (int32_t refusal = RefusalCode(); refusal != 0) {
        ReportBuyError(refusal);
        return false;
    }
    GameDataStorage& data = RuleSupport::CurrentGameData();
    // RefusalCode has just required Coins >= price_, so this leaves at least 0.
    data.Coins -= price_;
    OwnedFlag(data) = true;
    ConfirmPurchase("Menu/StoreBuy.ogg");
    return true;
}

bool& StoreItemJumpFeature::OwnedFlag(GameDataStorage& data) const { return data.JumpFeatureUnlocked; }

bool& StoreItemBallCatchFeature::OwnedFlag(GameDataStorage& data) const { return data.BallCatchFeatureUnlocked; }

bool& StoreItemMineObject::OwnedFlag(GameDataStorage& data) const { return data.MineUnlocked; }

std::string StoreItemSkill::Name() const { return "Skill" + std::string(SkillRules::EnumeratorName(kind_)); }

bool& StoreItemSkill::OwnedFlag(GameDataStorage& data) const {
    Skill* skill = data.FindSkill(kind_);
    // Without the skill there is no flag to return, so every user of OwnedFlag, the button text
    // included, fails here.
    if (!skill) throw std::logic_error("The game data has no skill of this kind");
    return skill->Unlocked;
}

}  // namespace vantorel
