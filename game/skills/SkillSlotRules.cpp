/*
 * Works from the slot's SkillName, Charging and ChargeTime, playing world sounds and speaking
 * lines. Activate looks the skill up in the current game data, sets ChargeTime from its cooldown
 * table and raises Charging. Recharge lowers ChargeTime by one per call and clears Charging at
 * zero, so Select refuses the slot until then.
 */
#include "game/skills/SkillSlotRules.h"

#include <stdexcept>

#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/skills/SkillRules.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"

namespace vantorel {

using wembric::LanguagePack;

SkillSlot* SkillSlotRules::Select(SkillSlot& slot) {
    if (slot.SkillName == Skill::Names::None) return nullptr;
    if (slot.Charging) {
        RuleSupport::PlayWorldSound("Skills/ActivateCoolDown.ogg");
        wembric::Speech::Speak(LanguagePack::GetString("SkillSlotRecharging", std::to_string(slot.ChargeTime)));
        return nullptr;
    }
    RuleSupport::PlayWorldSound("Skills/Activate.ogg");
    wembric::Speech::Speak(LanguagePack::GetString("SkillSlotSelected", SkillRules::ShortName(slot.SkillName)));
    return &slot;
}

std::optional<SkillEffect> SkillSlotRules::Activate(SkillSlot& slot, int32_t level) {
    if (slot.SkillName == Skill::Names::None) return std::nullopt;
    Skill* skill = RuleSupport::CurrentGameData().FindSkill(slot.SkillName);
    // Nothing in the slot has changed yet at this point, because ChargeTime and Charging are set
    // only after the effect is computed.
    if (!skill) throw std::invalid_argument("The slot names no known skill");
    // Only the shadow strike follows the level the session passes.
    int32_t used = slot.SkillName == Skill::Names::ShadowStrike ? level : skill->Level;
    SkillEffect effect = SkillRules::GetEffect(*skill, used);
    // The cooldown table is indexed from level 1, so level 3 reads entry 2.
    slot.ChargeTime = skill->CoolDowns()[static_cast<std::size_t>(used - 1)];
    slot.Charging = true;
    return effect;
}

void SkillSlotRules::Recharge(SkillSlot& slot) {
    if (slot.ChargeTime > 0) slot.ChargeTime -= 1;
    if (slot.Charging && slot.ChargeTime == 0) {
        slot.Charging = false;
        RuleSupport::PlayWorldSound("Skills/Recharged.ogg");
    }
}

std::string SkillSlotRules::ToString(const SkillSlot& slot) {
    return LanguagePack::GetString("SkillSlotText", std::to_string(slot.Number), SkillRules::FullName(slot.SkillName));
}

}  // namespace vantorel
