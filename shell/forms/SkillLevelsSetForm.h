// The practice session's skill-level form: a slider for the bat-force recovery level (0 up to the
// level bought in the store) and one for each bought skill (1 up to its bought level), then a back
// button. Each slider writes its value straight into the session's own levels, so a choice lasts
// for the rest of that session and never reaches the game data. Back, or Escape, closes the form
// and resumes the session.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/forms/AudioForm.h"
#include "game/storage/Skill.h"

namespace wembric {
class ButtonControl;
class SliderControl;
}  // namespace wembric

namespace vantorel {

class SkillLevelsSetForm : public wembric::AudioForm {
public:
    // The session's levels by skill: the key is the number of the skill's Skill::Names.
    using SkillLevelTable = std::map<int32_t, int32_t>;

    // Sliders over the session's bat-force recovery level and skill levels, which must outlive the
    // form (the paused session holds them). A skill without an entry in the table starts at its
    // bought level. `resume` runs after the form has closed; it may be empty.
    SkillLevelsSetForm(int32_t& powerRecoveringLevel, SkillLevelTable& skillLevels, std::function<void()> resume);

    // "SkillLevelsSetFormTitle", with its hint when the options ask for hints.
    std::string Title() const override;

    std::shared_ptr<wembric::SliderControl> PowerRecoveringChanger;
    // One slider per bought skill, in the order of the skills.
    std::vector<std::shared_ptr<wembric::SliderControl>> SkillChangers;
    std::shared_ptr<wembric::ButtonControl> Back;

private:
    // A slider over whole numbers from minimum to maximum, starting at value, into the form.
    std::shared_ptr<wembric::SliderControl> AddSlider(const std::string& name, const std::string& text,
                                                      int32_t minimum, int32_t maximum, int32_t value);
    void AddSkillSlider(const Skill& skill);

    void powerRecoveringBonusChangerValueChanged(double value);
    void skillChangerValueChanged(Skill::Names skill, double value);
    void backClicked();

    int32_t& powerRecoveringLevel_;
    SkillLevelTable& skillLevels_;
    std::function<void()> resume_;
};

}  // namespace vantorel
