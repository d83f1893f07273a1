/*
 * Builds the practice session's level sliders and wires each one to write its value through a
 * reference member straight into the caller's variables, so the form stores no levels of its own.
 * The recovery slider runs from 0 to the game data's recovery level, each unlocked skill's slider
 * from 1 to that skill's level, and Back is added last. Back pops the form and then runs the
 * resume callback.
 */
#include "shell/forms/SkillLevelsSetForm.h"

#include "framework/forms/ButtonControl.h"
#include "framework/forms/SliderControl.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/skills/SkillRules.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::AudioFormControl;
using wembric::LanguagePack;
using wembric::SliderControl;

namespace {

// Turns a skill into the table's key, its enum number.
int32_t Key(Skill::Names skill) { return static_cast<int32_t>(skill); }

}  // namespace

SkillLevelsSetForm::SkillLevelsSetForm(int32_t& powerRecoveringLevel, SkillLevelTable& skillLevels,
                                       std::function<void()> resume)
    : powerRecoveringLevel_(powerRecoveringLevel), skillLevels_(skillLevels), resume_(std::move(resume)) {
    Theme = Globals::FormTheme;
    GameDataStorage& data = *DataStorage::GameData;
    // Example: with a game-data level of 3 and a session level of 2, the slider runs 0 to 3 and
    // starts at 2.
    PowerRecoveringChanger = AddSlider("SkillLevelsSetFormPowerRecoveringBonusChanger",
                                       LanguagePack::GetString("SkillLevelsSetFormPowerRecoveringBonusChanger"), 0,
                                       data.PowerRecoveringLevel, powerRecoveringLevel_);
    PowerRecoveringChanger->ValueChanged.Subscribe([this](AudioFormControl*, const SliderControl::ValueChangedEventArgs& args) {
        powerRecoveringBonusChangerValueChanged(args.Value);
    });
    for (const Skill* skill : data.Skills()) {
        // Only unlocked skills get a slider, in the order data.Skills() gives them.
        if (skill->Unlocked) AddSkillSlider(*skill);
    }
    Back = std::make_shared<wembric::ButtonControl>();
    Back->Name = "SkillLevelsSetFormBack";
    Back->SetText(LanguagePack::GetString("SkillLevelsSetFormBack"));
    Back->Clicked.Subscribe([this](AudioFormControl*) { backClicked(); });
    Controls.Add(Back);
    CancelControl = Back;
}

std::string SkillLevelsSetForm::Title() const { return GameUtils::GetTitleText("SkillLevelsSetFormTitle"); }

std::shared_ptr<SliderControl> SkillLevelsSetForm::AddSlider(const std::string& name, const std::string& text,
                                                              int32_t minimum, int32_t maximum, int32_t value) {
    auto slider = std::make_shared<SliderControl>();
    slider->Name = name;
    slider->SetText(text);
    slider->SetMinimum(minimum);
    slider->SetMaximum(maximum);
    slider->SetStep(1);
    // Set before the slider joins the form, so it is silent and nobody hears of it yet.
    slider->SetValue(value);
    Controls.Add(slider);
    return slider;
}

void SkillLevelsSetForm::AddSkillSlider(const Skill& skill) {
    const Skill::Names kind = skill.Kind();
    const std::string enumerator(SkillRules::EnumeratorName(kind));
    auto entry = skillLevels_.find(Key(kind));
    // find does not insert, so a skill never touched has no entry and starts at its own level; a
    // level of 4 and no entry gives a slider from 1 to 4 at 4.
    const int32_t value = entry != skillLevels_.end() ? entry->second : skill.Level;
    auto slider = AddSlider("SkillLevelsSetFormSkill" + enumerator + "Changer",
                            LanguagePack::GetString("SkillLevelsSetFormSkillLevel", SkillRules::ShortName(kind)), 1,
                            skill.Level, value);
    // kind is captured so each slider writes under its own key.
    slider->ValueChanged.Subscribe([this, kind](AudioFormControl*, const SliderControl::ValueChangedEventArgs& args) {
        skillChangerValueChanged(kind, args.Value);
    });
    SkillChangers.push_back(slider);
}

void SkillLevelsSetForm::powerRecoveringBonusChangerValueChanged(double value) {
    powerRecoveringLevel_ = static_cast<int32_t>(value);
}

void SkillLevelsSetForm::skillChangerValueChanged(Skill::Names skill, double value) {
    // operator[] adds the entry the first time a skill's slider moves.
    skillLevels_[Key(skill)] = static_cast<int32_t>(value);
}

void SkillLevelsSetForm::backClicked() {
    // Copied first: popping may drop the last reference to this form.
    std::function<void()> resume = resume_;
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    // resume runs even when the form was not on top and so was not popped.
    if (resume) resume();
}

}  // namespace vantorel
