/*
 * Checks the skill and slot rules on a RulesTestWorld: each skill's table of effects and
 * cooldowns, its description line, upgrade prices and refusals, the levels info menu, and how a
 * slot is selected, activated and recharged. Tests set levels, points or a slot's skill straight
 * in the world's game data, call one rule and then compare its result, the world's speech and the
 * recorded sound files.
 */
#include "game/skills/SkillRules.h"

#include <gtest/gtest.h>

#include "game/common/Globals.h"
#include "game/skills/SkillSlotRules.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "tests/game/RulesTestWorld.h"

namespace vantorel {
namespace {

using Names = Skill::Names;

class SkillRulesTest : public ::testing::Test {
protected:
    testing::RulesTestWorld world_;
    std::vector<std::string> menuPlayed_;
    std::vector<std::string> worldPlayed_;
    // Bound after world_ is built, because members are initialized in declaration order; moved
    // above world_, it would bind into a world not yet constructed.
    GameDataStorage& data_ = world_.Data();

    void SetUp() override {
        wembric::testing::RecordPlainPlays(*Globals::MenuSounds(), menuPlayed_);
        wembric::testing::RecordPlainPlays(*Globals::WorldSounds(), worldPlayed_);
    }

    // Always writes index 2, which prints as slot 3, so a second call replaces the first call's
    // skill and both references name the same slot.
    SkillSlot& SlotWith(Names name) {
        SkillSlot& slot = data_.SkillSlots[2];
        slot.SkillName = name;
        return slot;
    }
};

// GetEffect takes the level as an argument while Effect and CoolDown read skill.Level, so both
// paths must match the table at every level; 0 and MaxLevel + 1 must throw out_of_range.
TEST_F(SkillRulesTest, EffectsAndCooldownsOfEveryLevel) {
    struct Case {
        Names kind;
        std::vector<std::vector<int32_t>> values;
        std::vector<int32_t> coolDowns;
    };
    // values[i] is the effect at level i + 1 and coolDowns[i] its cooldown; for example,
    // ShadowStrike at level 3 gives {25, 3} and 35.
    const Case cases[] = {
        {Names::ShadowStrike, {{15, 1}, {20, 2}, {25, 3}, {30, 4}, {40, 5}}, {35, 35, 35, 30, 25}},
        {Names::Immateriality, {{5}, {10}, {20}}, {240, 210, 180}},
        {Names::SuperElasticity, {{3}, {6}, {12}, {24}}, {300, 270, 240, 180}},
        {Names::ObjectSpawner, {{5}, {12}, {20}, {30}}, {300, 270, 240, 210}},
        {Names::Magnetism, {{2}, {4}, {6}, {9}}, {360, 360, 360, 300}},
        {Names::BallLeap, {{6}, {9}, {14}, {20}}, {60, 50, 40, 30}},
    };
    for (const Case& c : cases) {
        Skill& skill = *data_.FindSkill(c.kind);
        ASSERT_EQ(skill.MaxLevel(), static_cast<int32_t>(c.values.size()));
        for (int32_t level = 1; level <= skill.MaxLevel(); ++level) {
            EXPECT_EQ(SkillRules::GetEffect(skill, level), (SkillEffect{c.kind, c.values[level - 1]}));
            skill.Level = level;
            EXPECT_EQ(SkillRules::Effect(skill), (SkillEffect{c.kind, c.values[level - 1]}));
            EXPECT_EQ(skill.CoolDown(), c.coolDowns[level - 1]);
        }
        EXPECT_THROW(SkillRules::GetEffect(skill, 0), std::out_of_range);
        EXPECT_THROW(SkillRules::GetEffect(skill, skill.MaxLevel() + 1), std::out_of_range);
    }
}

// The line is the name, L and the level, v and the values joined by commas, then c and the
// cooldown: ShadowStrike level 3 reads v25,3 c35 from the table above.
TEST_F(SkillRulesTest, DescriptionsCarryLevelValuesAndCooldown) {
    data_.ShadowStrike.Level = 3;
    data_.Magnetism.Level = 4;
    EXPECT_EQ(SkillRules::ToString(data_.ShadowStrike), "ShadowStrike L3 v25,3 c35");
    EXPECT_EQ(SkillRules::ToString(data_.Magnetism), "Magnetism L4 v9 c300");
}

// The balance starts at exactly the sum of a skill's prices, so ending at zero shows each price
// was charged once; 4 + 2 + 3 + 3 + 3 + 3 upgrades give the 18 upgrade sounds.
TEST_F(SkillRulesTest, BuyingEveryLevelCostsItsTable) {
    const std::pair<Names, int32_t> totals[] = {{Names::ShadowStrike, 26}, {Names::Immateriality, 36},
                                                {Names::SuperElasticity, 50}, {Names::ObjectSpawner, 32},
                                                {Names::Magnetism, 63}, {Names::BallLeap, 28}};
    for (auto [kind, total] : totals) {
        Skill& skill = *data_.FindSkill(kind);
        data_.AchievementPoints = total;
        while (skill.Level < skill.MaxLevel()) {
            EXPECT_EQ(SkillRules::BuyButtonText(skill), "upgrade " + std::to_string(skill.Price()));
            ASSERT_TRUE(SkillRules::Upgrade(skill));
            EXPECT_EQ(world_.Speech.LastText(), SkillRules::BuyButtonText(skill));
        }
        EXPECT_EQ(data_.AchievementPoints, 0);
        EXPECT_EQ(skill.AchievementPointsSpent, total);
        EXPECT_EQ(SkillRules::BuyButtonText(skill), "maxed");
    }
    EXPECT_EQ(world_.Speech.LastText(), "maxed");
    EXPECT_EQ(menuPlayed_, std::vector<std::string>(18, "Menu/SkillUpgrade.ogg"));
}

// Too few points (11 for a price of 12) and a skill already at its maximum each speak their own
// error text and play Menu/Error.ogg, leaving level, spent points and balance unchanged.
TEST_F(SkillRulesTest, RefusedLevelsChangeNothing) {
    SkillShadowStrike& strike = data_.ShadowStrike;
    strike.Level = 4;
    data_.AchievementPoints = 11;
    EXPECT_EQ(SkillRules::BuyButtonText(strike), "upgrade 12");
    EXPECT_FALSE(SkillRules::Upgrade(strike));
    data_.AchievementPoints = 100;
    strike.Level = 5;
    EXPECT_FALSE(SkillRules::Upgrade(strike));
    EXPECT_EQ(strike.Level, 5);
    EXPECT_EQ(strike.AchievementPointsSpent, 0);
    EXPECT_EQ(data_.AchievementPoints, 100);
    EXPECT_EQ(world_.Speech.Texts(), (std::vector<std::string>{"error 4", "error 6"}));
    EXPECT_EQ(menuPlayed_, (std::vector<std::string>{"Menu/Error.ogg", "Menu/Error.ogg"}));
}

// Every menu line but the last ends in a carriage return, and the last is also the escape item;
// LevelsInfoText joins the same lines with \r\n.
TEST_F(SkillRulesTest, LevelsMenuReadsTheTableLineByLine) {
    auto menu = SkillRules::CreateLevelsInfoMenu(data_.BallLeap);
    std::vector<std::string> items;
    for (const auto& item : menu->Items) items.push_back(item->Text);
    EXPECT_EQ(items, (std::vector<std::string>{"info BallLeap\r", "levels\r", "level 1 v6 c60\r", "level 2 v9 c50\r",
                                               "level 3 v14 c40\r", "level 4 v20 c30"}));
    EXPECT_EQ(menu->EscapeItem, menu->Items.back());
    EXPECT_EQ(SkillRules::LevelsInfoText(data_.ShadowStrike).substr(0, 53),
              "info ShadowStrike\r\nlevels\r\nlevel 1 v15,1 c35\r\nlevel 2");
}

// A ready slot is returned and announces its skill's short name; a charging one returns nullptr
// and speaks its ChargeTime; index 0 holds no skill, so it returns nullptr and plays nothing.
TEST_F(SkillRulesTest, SelectingASlotAnnouncesItOrItsRecharge) {
    SkillSlot& slot = SlotWith(Names::Magnetism);
    EXPECT_EQ(SkillSlotRules::Select(slot), &slot);
    EXPECT_EQ(world_.Speech.LastText(), "selected short Magnetism");

    slot.Charging = true;
    slot.ChargeTime = 12;
    EXPECT_EQ(SkillSlotRules::Select(slot), nullptr);
    EXPECT_EQ(world_.Speech.LastText(), "recharging 12");
    EXPECT_EQ(worldPlayed_, (std::vector<std::string>{"Skills/Activate.ogg", "Skills/ActivateCoolDown.ogg"}));

    SkillSlot& empty = data_.SkillSlots[0];
    EXPECT_EQ(SkillSlotRules::Select(empty), nullptr);
    EXPECT_EQ(worldPlayed_.size(), 2u);
}

// ShadowStrike takes effect and cooldown from the level passed in (2 gives {20, 2} and 35, not
// level 5's 25), while Immateriality keeps its own level 2. Level 6 throws before the slot starts
// charging.
TEST_F(SkillRulesTest, ActivationTakesCooldownAndEffectFromTheRightLevel) {
    data_.ShadowStrike.Level = 5;
    SkillSlot& strike = SlotWith(Names::ShadowStrike);
    EXPECT_EQ(SkillSlotRules::Activate(strike, 2), (SkillEffect{Names::ShadowStrike, {20, 2}}));
    EXPECT_TRUE(strike.Charging);
    EXPECT_EQ(strike.ChargeTime, 35);

    // The other five follow their own level whatever the session passes.
    data_.Immateriality.Level = 2;
    SkillSlot& immaterial = SlotWith(Names::Immateriality);
    EXPECT_EQ(SkillSlotRules::Activate(immaterial, 3), (SkillEffect{Names::Immateriality, {10}}));
    EXPECT_EQ(immaterial.ChargeTime, 210);

    SkillSlot& fresh = data_.SkillSlots[5];
    fresh.SkillName = Names::ShadowStrike;
    EXPECT_THROW(SkillSlotRules::Activate(fresh, 6), std::out_of_range);
    EXPECT_FALSE(fresh.Charging);
    EXPECT_EQ(fresh.ChargeTime, 0);

    SkillSlot& empty = data_.SkillSlots[0];
    EXPECT_EQ(SkillSlotRules::Activate(empty, 1), std::nullopt);
    EXPECT_FALSE(empty.Charging);
    EXPECT_TRUE(worldPlayed_.empty());
}

// Level 4 gives a 30-tick cooldown: 29 recharges leave the slot charging, the 30th ends it with
// one Recharged sound, and later ticks on a ready slot play nothing.
TEST_F(SkillRulesTest, ASlotIsReadyOnTheTickThatEndsItsCooldown) {
    data_.BallLeap.Level = 4;
    SkillSlot& slot = SlotWith(Names::BallLeap);
    ASSERT_TRUE(SkillSlotRules::Activate(slot, 1));
    for (int tick = 1; tick <= 29; ++tick) {
        SkillSlotRules::Recharge(slot);
        ASSERT_TRUE(slot.Charging) << tick;
    }
    EXPECT_TRUE(worldPlayed_.empty());
    SkillSlotRules::Recharge(slot);
    EXPECT_FALSE(slot.Charging);
    EXPECT_EQ(slot.ChargeTime, 0);
    for (int tick = 0; tick < 10; ++tick) SkillSlotRules::Recharge(slot);
    EXPECT_EQ(worldPlayed_, std::vector<std::string>{"Skills/Recharged.ogg"});
}

// Numbers print one-based: index 9, never given a skill, reads slot 10 empty.
TEST_F(SkillRulesTest, SlotLinesNameTheirSkill) {
    EXPECT_EQ(SkillSlotRules::ToString(SlotWith(Names::SuperElasticity)), "slot 3 full SuperElasticity");
    EXPECT_EQ(SkillSlotRules::ToString(data_.SkillSlots[9]), "slot 10 empty");
}

}  // namespace
}  // namespace vantorel
