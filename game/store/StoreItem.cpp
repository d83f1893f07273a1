/*
 * Shared steps for store entries: the information menu is built from the entry's key word, a
 * refused purchase is reported, and a made purchase is confirmed.
 */
#include "game/store/StoreItem.h"

#include <stdexcept>

#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

std::shared_ptr<StoreItemInfoMenuClass> StoreItem::CreateInfoMenu() const {
    std::string name = Name();
    // Without this check, an aura entry would look up the bare key "StoreItemInfo".
    if (name.empty()) throw std::logic_error("This entry has no information");
    return std::make_shared<StoreItemInfoMenuClass>(wembric::LanguagePack::GetString("StoreItem" + name + "Info"));
}

void StoreItem::ReportBuyError(int32_t code) {
    RuleSupport::PlayMenuSound("Menu/Error.ogg");
    wembric::Speech::Speak(wembric::LanguagePack::GetString("StoreBuyError" + std::to_string(code)));
}

void StoreItem::ConfirmPurchase(const std::string& sound) const {
    RuleSupport::PlayMenuSound(sound);
    // The save comes before the speech. BuyButtonText is read after the subclass has changed the
    // game data, so the entry's new state is spoken.
    DataStorage::SaveGameData();
    wembric::Speech::Speak(BuyButtonText());
}

}  // namespace vantorel
