/*
 * Builds the profile form's three tab pages from the game data and wires each control's event to a
 * handler that reads the selected list item, acts on the game data through the rules classes, and
 * refreshes what changed. The lists hold the statistics, slots and skills themselves, or store
 * entries, so their spoken texts are computed each time they are read. The labels and buy-button
 * texts are set only by RefreshTexts, which runs once every page exists and again after a claim, a
 * successful purchase or a move in the aura or skill list. The skills page may be built without
 * its lists, and the selection helpers treat that as no selection.
 */
#include "shell/forms/ProfileForm.h"

#include <algorithm>
#include <any>
#include <vector>

#include "entities/notation/NumberNotation.h"
#include "framework/forms/ActivationKeys.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/TabControl.h"
#include "framework/screens/ScreenStack.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/skills/SkillRules.h"
#include "game/skills/SkillSlotRules.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/stats/StatItemRules.h"
#include "game/storage/DataStorage.h"
#include "game/store/StoreItemAura.h"
#include "shell/forms/ModifiedListControl.h"
#include "shell/menus/SkillSlotSetterMenu.h"

namespace vantorel {

using wembric::AudioFormControl;
using wembric::ButtonControl;
using wembric::LabelControl;
using wembric::LanguagePack;
using wembric::ListControl;
using wembric::ListItem;

namespace {

// Dereferences the global game data, which must be loaded before a profile form is built.
GameDataStorage& Data() { return *DataStorage::GameData; }

std::string Number(double value) { return wembric::NumberNotation::Format(value, wembric::NumberNotation::DefaultRounding); }

std::shared_ptr<LabelControl> MakeLabel() { return std::make_shared<LabelControl>(); }

std::shared_ptr<ButtonControl> MakeButton(const std::string& name) {
    auto button = std::make_shared<ButtonControl>();
    button->Name = name;
    return button;
}

std::shared_ptr<ListControl> MakeList(const std::string& name) {
    auto list = std::make_shared<ListControl>();
    list->Name = name;
    return list;
}

// The value a list item stands for, or null when the list is empty.
template <class T>
T SelectedValue(const ListControl* list) {
    // The skills page leaves its lists null when no skill is unlocked, so a null list reads as no
    // selection.
    if (list == nullptr) return nullptr;
    const ListItem* item = list->SelectedItem();
    if (item == nullptr) return nullptr;
    const T* value = item->As<T>();
    return value ? *value : nullptr;
}

// The text lambda keeps the pointer, so each reading shows the statistic's current state; the
// statistic itself lives in the game data.
ListItem StatisticItem(StatItem* stat) {
    return ListItem(stat, [stat] { return StatItemRules::ToString(*stat); });
}

}  // namespace

ProfileForm::ProfileForm() {
    Theme = Globals::FormTheme;
    Tabs = std::make_shared<wembric::TabControl>();
    // The labels are made before the pages because the same achievement-points label is placed on
    // all three pages.
    AchievementPointsLabel = MakeLabel();
    AchievementPointsTotalLabel = MakeLabel();
    RewardsTotalLabel = MakeLabel();
    // Tabs must exist first, since each builder adds its page to it, and the pages appear in this
    // order.
    BuildStatisticsPage();
    BuildAurasPage();
    BuildSkillsPage();
    Close = MakeButton("ProfileClose");
    Close->SetText(LanguagePack::GetString("OptionsScreenCloseButton"));
    Close->Clicked.Subscribe([this](AudioFormControl*) { closeOnClicked(); });
    CancelControl = Close;
    // RefreshTexts reads Auras, BuyAura and the skills list, so it must follow all three builders.
    RefreshTexts();
    RefreshStatistics();
    Controls.Add(Tabs);
    Controls.Add(Close);
}

void ProfileForm::BuildStatisticsPage() {
    Statistics = std::make_shared<ModifiedListControl>();
    Statistics->Name = "ProfileStats";
    Statistics->UseDefaultTheme = false;
    Statistics->Clicked.Subscribe([this](AudioFormControl*) { statsOnClicked(); });
    auto page = Tabs->AddPage(LanguagePack::GetString("ProfileStatsPageTitle"));
    page->AddControls({Statistics, AchievementPointsLabel, AchievementPointsTotalLabel, RewardsTotalLabel});
}

void ProfileForm::BuildAurasPage() {
    Auras = MakeList("ProfileAuras");
    // Each aura is stored as shared_ptr<StoreItem>, the exact type SelectedAura asks the item for.
    for (std::shared_ptr<StoreItem> aura : {std::shared_ptr<StoreItem>(std::make_shared<StoreItemLeaderAura>()),
                                            std::shared_ptr<StoreItem>(std::make_shared<StoreItemTimeAura>())}) {
        Auras->Items.emplace_back(aura, [aura] { return aura->ToString(); });
    }
    Auras->IndexChanged.Subscribe(
        [this](AudioFormControl*, const ListControl::IndexChangedEventArgs&) { aurasOnIndexChanged(); });
    BuyAura = MakeButton("ProfileBuyAura");
    BuyAura->UseDefaultTheme = false;
    BuyAura->Clicked.Subscribe([this](AudioFormControl*) { buyAuraOnClicked(); });
    auto page = Tabs->AddPage(LanguagePack::GetString("ProfileAurasPageTitle"));
    page->AddControls({AchievementPointsLabel, Auras, BuyAura});
}

void ProfileForm::BuildSkillsPage() {
    auto page = Tabs->AddPage(LanguagePack::GetString("SkillsPageTitle"));
    // With no unlocked skill the page gets only the label; SkillSlots, Skills and BuySkill stay
    // null, and RefreshTexts reaches them only through a selection that is then null.
    if (!Data().HasUnlockedSkills()) {
        NoSkillsLabel = MakeLabel();
        NoSkillsLabel->SetText(LanguagePack::GetString("SkillsEmpty"));
        page->AddControl(NoSkillsLabel);
        return;
    }
    SkillSlots = MakeList("ProfileSkillSlots");
    SkillSlots->SetText(LanguagePack::GetString("SkillSlotsTitle"));
    for (SkillSlot& slot : Data().SkillSlots) {
        // The item keeps the slot's address in the game data, so the setter menu opened on it
        // works on the stored slot.
        SkillSlot* held = &slot;
        SkillSlots->Items.emplace_back(held, [held] { return SkillSlotRules::ToString(*held); });
    }
    SkillSlots->Clicked.Subscribe([this](AudioFormControl*) { skillSlotsOnClicked(); });

    Skills = MakeList("ProfileSkills");
    Skills->SetText(LanguagePack::GetString("SkillsListTitle"));
    // The skill list is filled once here, so only skills unlocked when the form is built appear.
    for (Skill* skill : Data().GetUnlockedSkills()) {
        Skills->Items.emplace_back(skill, [skill] { return SkillRules::ToString(*skill); });
    }
    Skills->Clicked.Subscribe([this](AudioFormControl*) { skillsOnClicked(); });
    Skills->IndexChanged.Subscribe(
        [this](AudioFormControl*, const ListControl::IndexChangedEventArgs&) { skillsOnIndexChanged(); });

    BuySkill = MakeButton("ProfileBuySkill");
    BuySkill->UseDefaultTheme = false;
    BuySkill->Clicked.Subscribe([this](AudioFormControl*) { buySkillOnClicked(); });
    page->AddControls({AchievementPointsLabel, SkillSlots, Skills, BuySkill});
}

std::string ProfileForm::Title() const { return GameUtils::GetTitleText("ProfileTitle"); }

void ProfileForm::Update(float ms) {
    // The auras list has no click: its activation keys must not even play the click sound.
    if (FocusedControl() == Auras && wembric::ActivationKeyPressed()) return;
    AudioForm::Update(ms);
}

void ProfileForm::RefreshTexts() {
    const GameDataStorage& data = Data();
    AchievementPointsLabel->SetText(LanguagePack::GetString("AchievementPoints", Number(data.AchievementPoints)));
    RewardsTotalLabel->SetText(LanguagePack::GetString("StatRewardsTotal", Number(data.GetStatRewardsTotal())));
    // Summed wide: the two counts come from a file the player could edit.
    const double total = static_cast<double>(data.AchievementPoints) + data.GetAchievementPointsSpent();
    // For example, 120 points held and 80 spent show a total of 200.
    AchievementPointsTotalLabel->SetText(LanguagePack::GetString("AchievementPointsTotal", Number(total)));
    // A buy button's text changes only while its list has a selection; otherwise it keeps its last
    // text.
    if (StoreItem* aura = SelectedAura()) BuyAura->SetText(aura->BuyButtonText());
    if (Skill* skill = SelectedSkill()) BuySkill->SetText(SkillRules::BuyButtonText(*skill));
}

void ProfileForm::RefreshStatistics() {
    auto all = Data().Stats.ToArray();
    std::vector<StatItem*> ordered(all.begin(), all.end());
    // stable_partition keeps the storage order inside each group: with statistics A, B, C where
    // only C has a reward waiting, the list becomes C, A, B.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const StatItem* stat) { return StatItemRules::RewardIsAvailable(*stat); });
    // The items are rebuilt from scratch, so the unchanged selected index may now point at a
    // different statistic.
    Statistics->Items.clear();
    for (StatItem* stat : ordered) Statistics->Items.push_back(StatisticItem(stat));
}

StatItem* ProfileForm::SelectedStatistic() const { return SelectedValue<StatItem*>(Statistics.get()); }

StoreItem* ProfileForm::SelectedAura() const {
    const ListItem* item = Auras->SelectedItem();
    if (item == nullptr) return nullptr;
    const auto* aura = item->As<std::shared_ptr<StoreItem>>();
    return aura ? aura->get() : nullptr;
}

SkillSlot* ProfileForm::SelectedSlot() const { return SelectedValue<SkillSlot*>(SkillSlots.get()); }

Skill* ProfileForm::SelectedSkill() const { return SelectedValue<Skill*>(Skills.get()); }

void ProfileForm::statsOnClicked() {
    StatItem* claimed = SelectedStatistic();
    if (claimed == nullptr) return;
    StatItemRules::ClaimReward(*claimed);
    RefreshTexts();
    // Example: in C, A, B with C selected at index 0, if claiming leaves C without a waiting
    // reward, the rebuilt list is A, B, C and index 0 now holds A, which is then spoken.
    RefreshStatistics();
    // The claimed statistic may have moved behind the ones still waiting: tell what now stands here.
    if (StatItem* now = SelectedStatistic(); now != nullptr && now != claimed) {
        wembric::Speech::Speak(StatItemRules::ToString(*now), false);
    }
}

void ProfileForm::aurasOnIndexChanged() { RefreshTexts(); }

void ProfileForm::buyAuraOnClicked() {
    StoreItem* aura = SelectedAura();
    // Texts are refreshed only when Buy returns true.
    if (aura != nullptr && aura->Buy()) RefreshTexts();
}

void ProfileForm::skillSlotsOnClicked() {
    SkillSlot* slot = SelectedSlot();
    if (slot != nullptr && Stack != nullptr) Stack->Push(std::make_shared<SkillSlotSetterMenu>(*slot));
}

void ProfileForm::skillsOnIndexChanged() { RefreshTexts(); }

void ProfileForm::skillsOnClicked() {
    Skill* skill = SelectedSkill();
    if (skill != nullptr && Stack != nullptr) Stack->Push(SkillRules::CreateLevelsInfoMenu(*skill));
}

void ProfileForm::buySkillOnClicked() {
    Skill* skill = SelectedSkill();
    // As with auras, the labels and button text change only after a successful upgrade.
    if (skill != nullptr && SkillRules::Upgrade(*skill)) RefreshTexts();
}

void ProfileForm::closeOnClicked() {
    // Pops only when this form is on top, so a close that arrives while another screen covers it
    // cannot pop that screen.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace vantorel
