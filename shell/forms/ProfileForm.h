// The player's profile, opened from the main menu: three pages of a tab control. The first lists
// the thirteen statistics (those with a reward waiting first) and claims a reward on Enter; the
// second sells the two auras for achievement points; the third holds the ten skill slots (Enter
// opens the menu that puts a skill into one), the bought skills (Enter reads out their levels) and
// the button that buys a skill's next level. Without a bought skill the third page only says so.
//
// The lists hold the live statistics, slots and skills of the game data, so what they speak is
// always current; the labels and button texts change only through RefreshTexts.
#pragma once

#include <memory>
#include <string>

#include "framework/forms/AudioForm.h"

namespace wembric {
class ButtonControl;
class LabelControl;
class ListControl;
class TabControl;
}  // namespace wembric

namespace vantorel {

class ModifiedListControl;
class Skill;
class SkillSlot;
class StatItem;
class StoreItem;

class ProfileForm : public wembric::AudioForm {
public:
    // Builds every control from the current game data.
    ProfileForm();

    // "ProfileTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Return, Space or keypad Enter on the auras list does nothing at all in that frame (the
    // list has no click); otherwise the form's usual update.
    void Update(float ms) override;

    // The points labels, the rewards label and the two buy buttons, from the game data.
    void RefreshTexts();
    // The statistics in display order, those with a reward available first; the selected index
    // stays where it was.
    void RefreshStatistics();

    std::shared_ptr<wembric::TabControl> Tabs;
    std::shared_ptr<ModifiedListControl> Statistics;
    std::shared_ptr<wembric::LabelControl> AchievementPointsLabel;
    std::shared_ptr<wembric::LabelControl> AchievementPointsTotalLabel;
    std::shared_ptr<wembric::LabelControl> RewardsTotalLabel;
    std::shared_ptr<wembric::ListControl> Auras;
    std::shared_ptr<wembric::ButtonControl> BuyAura;
    // The next three exist only when a skill is bought; the no-skills label only when none is.
    std::shared_ptr<wembric::ListControl> SkillSlots;
    std::shared_ptr<wembric::ListControl> Skills;
    std::shared_ptr<wembric::ButtonControl> BuySkill;
    std::shared_ptr<wembric::LabelControl> NoSkillsLabel;
    std::shared_ptr<wembric::ButtonControl> Close;

private:
    void BuildStatisticsPage();
    void BuildAurasPage();
    void BuildSkillsPage();

    StatItem* SelectedStatistic() const;
    StoreItem* SelectedAura() const;
    SkillSlot* SelectedSlot() const;
    Skill* SelectedSkill() const;

    void statsOnClicked();
    void aurasOnIndexChanged();
    void buyAuraOnClicked();
    void skillSlotsOnClicked();
    void skillsOnIndexChanged();
    void skillsOnClicked();
    void buySkillOnClicked();
    void closeOnClicked();
};

}  // namespace vantorel
