/*
 * Maps each skill kind to its level tables and language-pack keys, and builds effects,
 * descriptions, button texts and the levels menu from them. Every level lookup goes through At,
 * which turns a level from 1 to the table size into an index, so anything built from a level
 * outside a table throws std::out_of_range. Upgrade checks the refusal first and only then spends
 * points, raises the level and announces the result.
 */
#include "game/skills/SkillRules.h"

#include <stdexcept>

#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/SaturatingMath.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/GameDataStorage.h"
#include "game/store/StoreItem.h"

namespace vantorel {

using wembric::LanguagePack;
using Names = Skill::Names;

namespace {

int32_t At(std::span<const int32_t> table, int32_t level) {
    // For example, with a five-entry table level 5 reads index 4, while level 0 or 6 throws.
    if (level < 1 || static_cast<std::size_t>(level) > table.size()) {
        throw std::out_of_range("Skill level " + std::to_string(level) + " is outside its table");
    }
    return table[static_cast<std::size_t>(level - 1)];
}

// The arguments of a description or level line: the level, its effect value(s), its cooldown.
std::vector<std::string> LevelArguments(const Skill& skill, int32_t level) {
    // Argument order: level, effect values, cooldown. Shadow strike gives four arguments, for
    // example {2, range, objects, cooldown}; the other skills give three.
    std::vector<std::string> arguments{std::to_string(level)};
    for (int32_t value : SkillRules::EffectValues(skill, level)) arguments.push_back(std::to_string(value));
    arguments.push_back(std::to_string(At(skill.CoolDowns(), level)));
    return arguments;
}

}  // namespace

const SkillRules::Keys& SkillRules::KeysOf(Names kind) {
    static const Keys keys[] = {
        {"SkillsShadowStrikeText", "SkillsShadowStrikeLevelInfoText", "StoreItemSkillShadowStrikeInfo"},
        {"SkillsImmaterialityText", "SkillsImmaterialityLevelInfoText", "StoreItemSkillImmaterialityInfo"},
        {"SkillsSuperElasticityText", "SkillsSuperElasticityLevelInfoText", "StoreItemSkillSuperElasticityInfo"},
        {"SkillsObjectSpawnerText", "SkillsObjectSpawnerLevelInfoText", "StoreItemSkillObjectSpawnerInfo"},
        {"SkillsMagnetismText", "SkillsMagnetismLevelInfoText", "StoreItemSkillMagnetismInfo"},
        {"SkillsBallLeapText", "SkillsBallLeapLevelInfoText", "StoreItemSkillBallLeapInfo"},
    };
    if (kind == Names::None || !Skill::IsKnownName(kind)) throw std::invalid_argument("Not one of the six skills");
    // Rows are indexed by kind minus one, so they must follow the enumerator order without None;
    // ShadowStrike (1) reads row 0.
    return keys[static_cast<int>(kind) - 1];
}

std::string_view SkillRules::EnumeratorName(Names kind) {
    static const std::string_view names[] = {"None",          "ShadowStrike", "Immateriality", "SuperElasticity",
                                             "ObjectSpawner", "Magnetism",    "BallLeap"};
    if (!Skill::IsKnownName(kind)) throw std::invalid_argument("Not a skill name");
    // Indexed by kind directly with None included, so ShortName(None) builds "SkillsNoneName".
    return names[static_cast<int>(kind)];
}

std::string SkillRules::ShortName(Names kind) {
    return LanguagePack::GetString("Skills" + std::string(EnumeratorName(kind)) + "Name");
}

std::string SkillRules::FullName(Names kind) {
    return LanguagePack::GetString("Skills" + std::string(EnumeratorName(kind)) + "NameFull");
}

std::vector<int32_t> SkillRules::EffectValues(const Skill& skill, int32_t level) {
    switch (skill.Kind()) {
        case Names::ShadowStrike:
            return {At(SkillShadowStrike::Ranges, level), At(SkillShadowStrike::ObjectAffects, level)};
        case Names::Immateriality: return {At(SkillImmateriality::AffectionTimes, level)};
        case Names::SuperElasticity: return {At(SkillSuperElasticity::AffectionTimes, level)};
        case Names::ObjectSpawner: return {At(SkillObjectSpawner::ObjectsQuantities, level)};
        case Names::Magnetism: return {At(SkillMagnetism::AffectionTimes, level)};
        case Names::BallLeap: return {At(SkillBallLeap::Ranges, level)};
        case Names::None: break;
    }
    // None, and any kind the switch does not name, ends at this throw.
    throw std::invalid_argument("Not one of the six skills");
}

SkillEffect SkillRules::GetEffect(const Skill& skill, int32_t level) {
    return SkillEffect{skill.Kind(), EffectValues(skill, level)};
}

// A skill whose Level is 0 throws std::out_of_range through At.
SkillEffect SkillRules::Effect(const Skill& skill) { return GetEffect(skill, skill.Level); }

std::string SkillRules::ToString(const Skill& skill) {
    return LanguagePack::GetString(KeysOf(skill.Kind()).Description, LevelArguments(skill, skill.Level));
}

std::string SkillRules::BuyButtonText(const Skill& skill) {
    // The top level is checked first, so Price is not read for a maxed skill.
    if (skill.Level >= skill.MaxLevel()) return LanguagePack::GetString("StoreButtonUpgradeMaxed");
    return LanguagePack::GetString("AuraUpgradeButton", std::to_string(skill.Price()));
}

int32_t SkillRules::UpgradeRefusal(const Skill& skill, int32_t achievementPoints) {
    // Being maxed wins over a lack of points: a maxed skill with 0 points gives 6.
    if (skill.Level >= skill.MaxLevel()) return 6;
    if (achievementPoints < skill.Price()) return 4;
    return 0;
}

bool SkillRules::Upgrade(Skill& skill) {
    GameDataStorage& data = RuleSupport::CurrentGameData();
    if (int32_t refusal = UpgradeRefusal(skill, data.AchievementPoints); refusal != 0) {
        StoreItem::ReportBuyError(refusal);
        return false;
    }
    int32_t price = skill.Price();
    // The refusal check guaranteed the points are at least the price, so the balance stays at or
    // above zero.
    data.AchievementPoints -= price;
    skill.AchievementPointsSpent = SaturatingAdd(skill.AchievementPointsSpent, price);
    skill.Level += 1;
    RuleSupport::PlayMenuSound("Menu/SkillUpgrade.ogg");
    // Called after the level is raised, so it speaks the next level's price or the maxed text.
    wembric::Speech::Speak(BuyButtonText(skill));
    return true;
}

std::string SkillRules::LevelsInfoText(const Skill& skill) {
    const Keys& keys = KeysOf(skill.Kind());
    std::string text = LanguagePack::GetString(keys.StoreInfo);
    text += "\r\n" + LanguagePack::GetString("SkillsLevelInfo");
    // One line per level from 1 to MaxLevel; At throws if any table is shorter than MaxLevel.
    for (int32_t level = 1; level <= skill.MaxLevel(); ++level) {
        text += "\r\n" + LanguagePack::GetString(keys.LevelInfo, LevelArguments(skill, level));
    }
    return text;
}

std::shared_ptr<StoreItemInfoMenuClass> SkillRules::CreateLevelsInfoMenu(const Skill& skill) {
    return std::make_shared<StoreItemInfoMenuClass>(LevelsInfoText(skill));
}

}  // namespace vantorel
