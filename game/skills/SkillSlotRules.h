// What the session and the profile do with the ten skill slots: selecting a slot with its key,
// using its skill (which starts the recharge), the once-a-second recharge tick, and the slot's
// line in the profile. A slot names its skill; the skill object is the one of the current game
// data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/skills/SkillEffect.h"
#include "game/storage/SkillSlot.h"

namespace vantorel {

class SkillSlotRules {
public:
    // A recharging slot plays "Skills/ActivateCoolDown.ogg", says how many seconds remain and
    // gives null; a ready one plays "Skills/Activate.ogg", announces the skill's short name and
    // gives the slot, which the session keeps as its selection. An empty slot gives null silently.
    static SkillSlot* Select(SkillSlot& slot);
    // Uses the slot's skill: the slot starts recharging and the effect is returned. The shadow
    // strike takes its cooldown and effect from `level` (1..MaxLevel, std::out_of_range otherwise,
    // leaving the slot as it was); the other five from their own Level. An empty slot gives nothing
    // and stays as it is.
    static std::optional<SkillEffect> Activate(SkillSlot& slot, int32_t level);
    // One second of recharge; at 0 the slot is ready again and "Skills/Recharged.ogg" plays, once.
    static void Recharge(SkillSlot& slot);
    // "SkillSlotText" {Number, the full name of the skill, or of none}.
    static std::string ToString(const SkillSlot& slot);
};

}  // namespace vantorel
