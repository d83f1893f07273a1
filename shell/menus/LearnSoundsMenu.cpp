/*
 * Lists the signal sounds by their language-pack keys, and each item plays its sound file through
 * RuleSupport::PlayMenuSound without closing the menu. A last item plays the enter sound and pops
 * the menu. Items are added with the raw keys as their text; SetItemTexts replaces them with
 * translated strings in the constructor and again on every activation.
 */
#include "shell/menus/LearnSoundsMenu.h"

#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/stats/RuleSupport.h"

namespace vantorel {

namespace {

constexpr const char* CloseKey = "OptionsScreenCloseButton";

}  // namespace

const std::vector<std::pair<std::string, std::string>>& LearnSoundsMenu::SoundItems() {
    static const std::vector<std::pair<std::string, std::string>> items = {
        {"LearnSoundsForceFull", "Player/ForceFull.ogg"},
        {"LearnSoundsPerfectHit", "Bonuses/Bonus1.ogg"},
        {"LearnSoundsCeilBounce", "Bonuses/Bonus2.ogg"},
        {"LearnSoundsObjectHit", "Bonuses/PowerupBeep.ogg"},
        {"LearnSoundsObjectDestroy", "Objects/ObjectDestroy.ogg"},
        {"LearnSoundsFineStanding", "Game/FineStanding.ogg"},
        {"LearnSoundsFineSwinging", "Game/FineSwinging.ogg"},
        {"LearnSoundsScoresUnderNeg500", "Game/ScoresUnder.ogg"},
        {"LearnSoundsBatHitSuccess", "Game/BallHitSuccess.ogg"},
    };
    return items;
}

LearnSoundsMenu::LearnSoundsMenu() {
    for (const auto& [key, sound] : SoundItems()) {
        // The file name is captured by value, so each item keeps its own sound.
        AddItem(key)->Clicked.Subscribe([file = sound](wembric::MenuItem*) { RuleSupport::PlayMenuSound(file); });
    }
    // The close item comes after every sound item, at index SoundItems().size(). SetItemTexts
    // relies on the items before it matching SoundItems one for one.
    closeItem_ = AddItem(CloseKey);
    closeItem_->Clicked.Subscribe([this](wembric::MenuItem*) { close(); });
    EscapeItem = closeItem_;
    SetItemTexts();
}

std::string LearnSoundsMenu::Title() const { return GameUtils::GetTitleText("LearnSoundsTitle"); }

void LearnSoundsMenu::OnActivated(bool pushed) {
    SetItemTexts();
    MenuScreen::OnActivated(pushed);
}

void LearnSoundsMenu::SetItemTexts() {
    const auto& items = SoundItems();
    // Items[i] matches SoundItems()[i] because the constructor added them in that same order.
    for (std::size_t i = 0; i < items.size(); ++i) Items[i]->Text = wembric::LanguagePack::GetString(items[i].first);
    closeItem_->Text = wembric::LanguagePack::GetString(CloseKey);
}

void LearnSoundsMenu::close() {
    RuleSupport::PlayMenuSound("Menu/Enter.ogg");
    if (Stack) Stack->Pop();
}

}  // namespace vantorel
