// The menu that puts a skill into one skill slot, opened from the profile's slot list: one item
// per bought skill, then "none" and "back". Choosing a skill empties any other slot that held it,
// so a skill sits in at most one slot; "none" empties this slot alone. Every item, and Escape
// through "back", closes the menu. Nothing is saved here: the next save of the game data keeps it.
#pragma once

#include <string>

#include "framework/menus/MenuScreen.h"
#include "game/storage/Skill.h"

namespace vantorel {

class SkillSlot;

class SkillSlotSetterMenu : public wembric::MenuScreen {
public:
    // Items for the skills bought in the current game data; their texts are set here, once.
    explicit SkillSlotSetterMenu(SkillSlot& slot);

    // "SkillSlotSetterMenuTitle", with its hint when the options ask for hints.
    std::string Title() const override;

    // The slot this menu sets.
    SkillSlot& Slot;

private:
    void setSkill(Skill::Names skill);
    void setNone();
    void close();
};

}  // namespace vantorel
