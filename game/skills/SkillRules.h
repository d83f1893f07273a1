// What the profile and the session do with the six skills: their effects at a level, their
// spoken descriptions, the buy button of the next level, buying it with achievement points, and
// the menu that reads out every level of a skill. The skills themselves (level, points spent,
// bought) are records of the game data; their fixed tables come with their classes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/skills/SkillEffect.h"
#include "game/storage/Skill.h"

namespace vantorel {

class StoreItemInfoMenuClass;

class SkillRules {
public:
    // The language-pack keys each skill has of its own.
    struct Keys {
        // The description, {Level, effect value(s), CoolDown}.
        std::string_view Description;
        // One line of the levels menu, {level, effect value(s), cooldown}.
        std::string_view LevelInfo;
        // The store information, first line of the levels menu.
        std::string_view StoreInfo;
    };

    // The keys of one of the six skills; std::invalid_argument for None and unknown kinds.
    static const Keys& KeysOf(Skill::Names kind);
    // The enumerator's name ("ShadowStrike", "None"), from which short and full name keys are built.
    static std::string_view EnumeratorName(Skill::Names kind);
    // The text of "Skills" + the enumerator name + "Name".
    static std::string ShortName(Skill::Names kind);
    // The text of "Skills" + the enumerator name + "NameFull" ("SkillsNoneNameFull" for None).
    static std::string FullName(Skill::Names kind);

    // The effect value(s) of a level: shadow strike {range, objects}, the others {their table}.
    // std::out_of_range for a level outside 1..MaxLevel.
    static std::vector<int32_t> EffectValues(const Skill& skill, int32_t level);
    // The effect at a level, 1..MaxLevel.
    static SkillEffect GetEffect(const Skill& skill, int32_t level);
    // The effect at the skill's own level.
    static SkillEffect Effect(const Skill& skill);
    // The spoken description at the current level.
    static std::string ToString(const Skill& skill);

    // "StoreButtonUpgradeMaxed" at the top level, else "AuraUpgradeButton" {price of the next}.
    static std::string BuyButtonText(const Skill& skill);
    // Why the next level cannot be bought with these points: 6 at the top level, 4 short of
    // points, 0 when it can.
    static int32_t UpgradeRefusal(const Skill& skill, int32_t achievementPoints);
    // Buys the next level with the current game data's achievement points ("Menu/SkillUpgrade.ogg"
    // and the new button text); a refusal is reported as buy error 6 or 4 and changes nothing.
    // Bought-ness is not checked (only bought skills are offered) and nothing is saved here.
    static bool Upgrade(Skill& skill);

    // The store information, "SkillsLevelInfo" and one line per level, joined by "\r\n".
    static std::string LevelsInfoText(const Skill& skill);
    // A menu over LevelsInfoText, not yet pushed.
    static std::shared_ptr<StoreItemInfoMenuClass> CreateLevelsInfoMenu(const Skill& skill);
};

}  // namespace vantorel
