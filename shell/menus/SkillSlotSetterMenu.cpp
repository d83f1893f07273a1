/*
 * Lists the skills unlocked in the game data, then "none" and "back". Choosing a skill first
 * clears that skill from every slot in the game data, this slot included, and then places it here.
 * close pops the menu only while it is on top of the stack.
 */
#include "shell/menus/SkillSlotSetterMenu.h"

#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/skills/SkillRules.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

SkillSlotSetterMenu::SkillSlotSetterMenu(SkillSlot& slot) : Slot(slot) {
    Options = Globals::MenuOptions();
    // Each lambda captures the skill's kind rather than the Skill pointer.
    for (Skill* skill : DataStorage::GameData->GetUnlockedSkills()) {
        Skill::Names kind = skill->Kind();
        AddItem(SkillRules::FullName(kind))->Clicked.Subscribe([this, kind](wembric::MenuItem*) { setSkill(kind); });
    }
    AddItem(SkillRules::FullName(Skill::Names::None))->Clicked.Subscribe([this](wembric::MenuItem*) { setNone(); });
    EscapeItem = AddItem(wembric::LanguagePack::GetString("SkillSlotSetterMenuBack"));
    EscapeItem->Clicked.Subscribe([this](wembric::MenuItem*) { close(); });
}

std::string SkillSlotSetterMenu::Title() const { return GameUtils::GetTitleText("SkillSlotSetterMenuTitle"); }

void SkillSlotSetterMenu::setSkill(Skill::Names skill) {
    for (SkillSlot& other : DataStorage::GameData->SkillSlots) {
        // For example, if slot A holds skill K and K is chosen for slot B, A becomes None and then
        // B gets K.
        if (other.SkillName == skill) other.SkillName = Skill::Names::None;
    }
    Slot.SkillName = skill;
    close();
}

void SkillSlotSetterMenu::setNone() {
    Slot.SkillName = Skill::Names::None;
    close();
}

void SkillSlotSetterMenu::close() {
    // The top check keeps a second activation after the pop from removing some other screen.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace vantorel
