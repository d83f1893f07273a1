/*
 * Tests the store's entries. A refused Buy reports a refusal code, plays the error sound, speaks
 * the code and leaves the serialized game data unchanged. A successful Buy spends coins or
 * achievement points, plays a sound and saves the encrypted game data. Also checked are the price
 * and cost ladders of upgrades and auras, the refund's yes/no question on the game's screen stack,
 * and the information menus built from text keys. The fixture installs the global sound manager,
 * form theme and game object, which the entries and the question read, and state is compared
 * through SourceGenerationContext::Write.
 */
#include "game/store/StoreItem.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>

#include "FakeWindowSystem.h"
#include "VantorelSettings.h"
#include "entities/dialogs/MessageBox.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/forms/AudioForm.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/screens/ScreenStack.h"
#include "game/common/Globals.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/storage/SourceGenerationContext.h"
#include "game/store/StoreItemAura.h"
#include "game/store/StoreItemResetAchievementPoints.h"
#include "game/store/StoreItemUnlock.h"
#include "game/store/StoreItemUpgrade.h"
#include "tests/game/RulesTestWorld.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace vantorel {
namespace {

// Fixture holding the test world, the sound log, and a stepped game whose screen stack receives
// dialogs.
class StoreItemTest : public ::testing::Test {
protected:
    testing::RulesTestWorld world_;
    std::vector<std::string> played_;
    GameDataStorage& data_ = world_.Data();
    wembric::testing::FakeWindowSystemScope windows_;
    // Declared before screens_, so the reference to its Screens binds to a constructed object.
    wembric::testing::SteppedGame game_;
    // The game's screen stack, where the refund asks its question.
    wembric::ScreenStack& screens_ = game_.Screens;

    // The refund's question needs both the form theme and Globals::Game;
    // TheRefundQuestionNeedsTheThemeAndTheGameObject shows a throw when either is missing.
    void SetUp() override {
        wembric::testing::RecordPlainPlays(*Globals::MenuSounds(), played_);
        wembric::AudioForm::DefaultSoundManager = Globals::MenuSounds();
        Globals::FormTheme = std::make_shared<wembric::AudioFormTheme>();
        Globals::Game = &game_;
    }
    // Empties the screen stack and unsets the default sound manager that SetUp installed.
    void TearDown() override {
        screens_.Screens.clear();
        wembric::AudioForm::DefaultSoundManager = nullptr;
    }

    // The texts of the question on top of the stack: message, yes, no.
    std::shared_ptr<wembric::MessageBox> Question(std::vector<std::string>& texts) {
        // The cast yields null when the top screen is not a MessageBox, and then texts is left
        // untouched.
        auto box = std::dynamic_pointer_cast<wembric::MessageBox>(screens_.Top());
        if (box) {
            for (const auto& control : box->Controls) texts.push_back(control->Text());
        }
        return box;
    }

    // The save file's presence shows whether a Buy wrote the game data.
    static bool Saved() { return std::filesystem::exists(DataStorage::GameDataPath); }
    static std::string SavedJson() {
        std::ifstream in(DataStorage::GameDataPath, std::ios::binary);
        // Reads the whole save file as raw bytes, then decrypts it to the JSON text so it can be
        // compared with a fresh serialization.
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return wembric::EncryptionProvider::DecryptString(bytes, settings::SavePassword);
    }
};

// Each row names an entry, sets up the data, and gives the expected refusal code. In this table, 1
// always means too few coins, 2 a level at or past the top, 3 an owned feature, 4 too few
// achievement points, 5 nothing spent to refund, 7 an owned skill and 8 an owned mine.
TEST_F(StoreItemTest, RefusedPurchasesReportTheirCodeAndChangeNothing) {
    using Make = std::function<std::unique_ptr<StoreItem>()>;
    auto refund = [] { return std::make_unique<StoreItemResetAchievementPoints>(); };
    struct Case {
        const char* name;
        Make make;
        std::function<void(GameDataStorage&)> arrange;
        int32_t code;
    };
    // Worked edges: at power level 9 the next price is 6345, so 6344 coins miss it by one. At
    // leader level 4 the next level costs 5 points against 4 held. Even INT_MAX points do not buy
    // a time aura level above INT_MAX. The refund has 5 points to return but costs 100 coins
    // against 99.
    const Case cases[] = {
        {"jump short", [] { return std::make_unique<StoreItemJumpFeature>(); }, [](auto& d) { d.Coins = 99; }, 1},
        {"catch short", [] { return std::make_unique<StoreItemBallCatchFeature>(); }, [](auto& d) { d.Coins = 149; }, 1},
        {"mine short", [] { return std::make_unique<StoreItemMineObject>(); }, [](auto& d) { d.Coins = 4499; }, 1},
        {"magnetism short", [] { return std::make_unique<StoreItemSkillMagnetism>(); }, [](auto& d) { d.Coins = 19999; }, 1},
        {"power short", [] { return std::make_unique<StoreItemPowerRecoveringUpgrade>(); },
         [](auto& d) { d.PowerRecoveringLevel = 9; d.Coins = 6344; }, 1},
        {"power top", [] { return std::make_unique<StoreItemPowerRecoveringUpgrade>(); },
         [](auto& d) { d.PowerRecoveringLevel = 10; d.Coins = INT_MAX; }, 2},
        {"objects past top", [] { return std::make_unique<StoreItemMinObjectIncreaseUpgrade>(); },
         [](auto& d) { d.MinObjectIncreaseLevel = 40; d.Coins = INT_MAX; }, 2},
        {"jump owned", [] { return std::make_unique<StoreItemJumpFeature>(); },
         [](auto& d) { d.JumpFeatureUnlocked = true; d.Coins = 0; }, 3},
        {"catch owned", [] { return std::make_unique<StoreItemBallCatchFeature>(); },
         [](auto& d) { d.BallCatchFeatureUnlocked = true; d.Coins = 1000; }, 3},
        {"leader short", [] { return std::make_unique<StoreItemLeaderAura>(); },
         [](auto& d) { d.LeaderAuraLevel = 4; d.AchievementPoints = 4; }, 4},
        {"time at the int limit", [] { return std::make_unique<StoreItemTimeAura>(); },
         [](auto& d) { d.TimeAuraLevel = INT_MAX; d.AchievementPoints = INT_MAX; }, 4},
        {"nothing to refund", refund, [](auto& d) { d.Coins = 1000; }, 5},
        {"refund short", refund, [](auto& d) { d.BallLeap.AchievementPointsSpent = 5; d.Coins = 99; }, 1},
        {"skill owned", [] { return std::make_unique<StoreItemSkillBallLeap>(); },
         [](auto& d) { d.BallLeap.Unlocked = true; d.Coins = 5000; }, 7},
        {"mine owned", [] { return std::make_unique<StoreItemMineObject>(); },
         [](auto& d) { d.MineUnlocked = true; d.Coins = 5000; }, 8},
    };
    for (const Case& c : cases) {
        // A fresh GameDataStorage per row keeps one row's setup from leaking into the next.
        DataStorage::GameData = std::make_unique<GameDataStorage>();
        c.arrange(*DataStorage::GameData);
        // The serialization taken before Buy is the baseline, and after Buy it must match byte for
        // byte.
        std::string before = SourceGenerationContext::Write(*DataStorage::GameData);
        played_.clear();
        world_.Speech.Clear();
        auto item = c.make();
        EXPECT_EQ(item->RefusalCode(), c.code) << c.name;
        EXPECT_FALSE(item->Buy()) << c.name;
        EXPECT_EQ(SourceGenerationContext::Write(*DataStorage::GameData), before) << c.name;
        EXPECT_EQ(played_, std::vector<std::string>{"Menu/Error.ogg"}) << c.name;
        EXPECT_EQ(world_.Speech.Texts(), std::vector<std::string>{"error " + std::to_string(c.code)}) << c.name;
    }
    // Refusals never open a question and never save.
    EXPECT_TRUE(screens_.Empty());
    EXPECT_FALSE(Saved());
}

TEST_F(StoreItemTest, ExactCoinsBuyAnEntryAndTheGameIsSaved) {
    StoreItemSkillImmateriality skill;
    // Exactly the price: the purchase succeeds with Coins ending at 0, so the coin check includes
    // equality.
    data_.Coins = 8500;
    EXPECT_EQ(skill.BuyButtonText(), "unlock for 8500");
    EXPECT_EQ(skill.RefusalCode(), 0);
    EXPECT_TRUE(skill.Buy());
    EXPECT_EQ(data_.Coins, 0);
    EXPECT_TRUE(data_.Immateriality.Unlocked);
    EXPECT_EQ(played_, std::vector<std::string>{"Menu/StoreBuy.ogg"});
    EXPECT_EQ(world_.Speech.Texts(), std::vector<std::string>{"skill unlocked"});
    ASSERT_TRUE(Saved());
    // The save holds the encrypted form of the current data's serialization.
    EXPECT_EQ(SavedJson(), SourceGenerationContext::Write(data_));

    data_.Coins = 5000;
    // 5000 coins is below the 8500 price, yet the code is 7, so the owned check comes before the
    // coin check.
    EXPECT_FALSE(skill.Buy());
    EXPECT_EQ(world_.Speech.LastText(), "error 7");
}

TEST_F(StoreItemTest, EntriesDescribeThemselves) {
    std::vector<std::unique_ptr<StoreItem>> items;
    items.push_back(std::make_unique<StoreItemPowerRecoveringUpgrade>());
    items.push_back(std::make_unique<StoreItemJumpFeature>());
    items.push_back(std::make_unique<StoreItemBallCatchFeature>());
    items.push_back(std::make_unique<StoreItemSkillShadowStrike>());
    items.push_back(std::make_unique<StoreItemSkillImmateriality>());
    items.push_back(std::make_unique<StoreItemSkillSuperElasticity>());
    items.push_back(std::make_unique<StoreItemSkillObjectSpawner>());
    items.push_back(std::make_unique<StoreItemSkillMagnetism>());
    items.push_back(std::make_unique<StoreItemSkillBallLeap>());
    items.push_back(std::make_unique<StoreItemResetAchievementPoints>());
    items.push_back(std::make_unique<StoreItemMinObjectIncreaseUpgrade>());
    items.push_back(std::make_unique<StoreItemMineObject>());
    data_.PowerRecoveringLevel = 3;
    const std::pair<const char*, const char*> expected[] = {
        {"PowerRecovering", "PowerRecovering 3"}, {"JumpFeature", "JumpFeature"},
        {"BallCatchFeature", "BallCatchFeature"}, {"SkillShadowStrike", "SkillShadowStrike"},
        {"SkillImmateriality", "SkillImmateriality"}, {"SkillSuperElasticity", "SkillSuperElasticity"},
        {"SkillObjectSpawner", "SkillObjectSpawner"}, {"SkillMagnetism", "SkillMagnetism"},
        {"SkillBallLeap", "SkillBallLeap"}, {"ResetAchievementPoints", "ResetAchievementPoints"},
        {"MinObjectIncrease", "MinObjectIncrease 0"}, {"MineObject", "MineObject"},
    };
    // Upgrades append their level to ToString, while features and skills print only their name.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->Name(), expected[i].first);
        EXPECT_EQ(items[i]->ToString(), expected[i].second);
        auto menu = items[i]->CreateInfoMenu();
        ASSERT_EQ(menu->Items.size(), 1u);
        // The skills' information keys are "StoreItemSkill" + the skill, shared with their levels menus.
        std::string word = expected[i].first;
        EXPECT_EQ(menu->Items[0]->Text, "info " + (word.starts_with("Skill") ? word.substr(5) : word));
    }
    EXPECT_EQ(items[1]->BuyButtonText(), "unlock for 100");
    EXPECT_EQ(items[2]->BuyButtonText(), "unlock for 150");
    EXPECT_EQ(items[11]->BuyButtonText(), "unlock for 4500");
    EXPECT_EQ(items[9]->BuyButtonText(), "reset for 100");
    // The leader aura has no information menu, and asking for one throws.
    EXPECT_THROW(StoreItemLeaderAura().CreateInfoMenu(), std::logic_error);
}

TEST_F(StoreItemTest, UpgradesClimbTheirPriceLadderToLevelTen) {
    StoreItemPowerRecoveringUpgrade power;
    // These ten prices add up to exactly 13778, so the starting coins end at 0 after the tenth
    // level.
    const int32_t prices[] = {25, 46, 85, 158, 292, 541, 1002, 1854, 3430, 6345};
    data_.Coins = 13778;
    for (int32_t price : prices) {
        EXPECT_EQ(power.BuyButtonText(), "buy level for " + std::to_string(price));
        ASSERT_TRUE(power.Buy());
    }
    EXPECT_EQ(data_.Coins, 0);
    EXPECT_EQ(data_.PowerRecoveringLevel, 10);
    // After the last level the entry speaks that it is maxed instead of a next price.
    EXPECT_EQ(world_.Speech.LastText(), "maxed");
    EXPECT_EQ(played_, std::vector<std::string>(10, "Menu/StoreBuy.ogg"));
    EXPECT_EQ(SavedJson(), SourceGenerationContext::Write(data_));
    data_.Coins = INT_MAX;
    // At level 10 the refusal is code 2 whatever the coins.
    EXPECT_FALSE(power.Buy());
    EXPECT_EQ(world_.Speech.LastText(), "error 2");
}

TEST_F(StoreItemTest, LargePricesFollowTheChosenNotation) {
    wembric::NumberNotation::AddDefaultNotations();
    wembric::NumberNotation::SetNotation(1);
    StoreItemMinObjectIncreaseUpgrade objects;
    // At level 9 the next MinObjectIncrease level costs 5160000.
    data_.MinObjectIncreaseLevel = 9;
    std::string price = wembric::NumberNotation::Format(5160000, 0);
    ASSERT_NE(price, "5160000");
    EXPECT_EQ(objects.BuyButtonText(), "buy level for " + price);
    std::string magnetism = wembric::NumberNotation::Format(20000, 0);
    ASSERT_NE(magnetism, "20000");
    EXPECT_EQ(StoreItemSkillMagnetism().BuyButtonText(), "unlock for " + magnetism);
    // 8500 stays in plain digits under this notation, unlike 20000.
    EXPECT_EQ(StoreItemSkillImmateriality().BuyButtonText(), "unlock for 8500");
}

TEST_F(StoreItemTest, TheRefundAsksFirstAndOnlyYesRefunds) {
    StoreItemResetAchievementPoints refund;
    StoreItemLeaderAura leader;
    StoreItemTimeAura time;
    // The three aura buys cost 1 for leader level 1, then 1 + 2 for time levels 1 and 2, so 20 − 4
    // = 16 remain. The 13 BallLeap points are set directly without being deducted.
    data_.AchievementPoints = 20;
    data_.BallLeap.Unlocked = true;
    ASSERT_TRUE(leader.Buy());
    ASSERT_TRUE(time.Buy());
    ASSERT_TRUE(time.Buy());
    data_.BallLeap.Level = 3;
    data_.BallLeap.AchievementPointsSpent = 13;
    EXPECT_EQ(data_.AchievementPoints, 16);
    EXPECT_EQ(data_.TimeAuraPointsSpent, 3);
    EXPECT_EQ(data_.LeaderAuraPointsSpent, 1);
    data_.Coins = 150;
    played_.clear();
    std::string before = SourceGenerationContext::Write(data_);

    // No: the question closes and nothing changes.
    EXPECT_TRUE(refund.Buy());
    std::vector<std::string> texts;
    auto box = Question(texts);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(texts, (std::vector<std::string>{"really reset?", "yes", "no"}));
    // The cancel control is the "no" button, so escaping the question declines it.
    EXPECT_EQ(box->CancelControl, box->Controls[2]);
    EXPECT_EQ(played_, std::vector<std::string>{"Menu/Enter.ogg"});
    // Choosing "no" closes the question and plays nothing more, and the data serializes exactly as
    // before.
    EXPECT_TRUE(box->ClickControl(box->Controls[2]));
    EXPECT_TRUE(screens_.Empty());
    EXPECT_EQ(SourceGenerationContext::Write(data_), before);

    // Yes: 100 coins, every point back, the skills stay bought.
    EXPECT_TRUE(refund.Buy());
    texts.clear();
    box = Question(texts);
    ASSERT_NE(box, nullptr);
    world_.Speech.Clear();
    EXPECT_TRUE(box->ClickControl(box->Controls[1]));
    EXPECT_TRUE(screens_.Empty());
    // 150 − 100 coins gives 50. The points are 16 + 1 + 3 + 13 = 33, every spent point returned.
    EXPECT_EQ(data_.Coins, 50);
    EXPECT_EQ(data_.AchievementPoints, 33);
    EXPECT_EQ(data_.LeaderAuraLevel, 0);
    EXPECT_EQ(data_.TimeAuraLevel, 0);
    // The skill drops back to level 1 but stays unlocked.
    EXPECT_EQ(data_.BallLeap.Level, 1);
    EXPECT_TRUE(data_.BallLeap.Unlocked);
    EXPECT_EQ(data_.GetAchievementPointsSpent(), 0);
    // The second opening plays Enter again, and the "yes" answer plays the buy sound.
    EXPECT_EQ(played_, (std::vector<std::string>{"Menu/Enter.ogg", "Menu/Enter.ogg", "Menu/StoreBuy.ogg"}));
    EXPECT_TRUE(world_.Speech.Texts().empty());
    EXPECT_EQ(SavedJson(), SourceGenerationContext::Write(data_));
}

TEST_F(StoreItemTest, TheRefundQuestionNeedsTheThemeAndTheGameObject) {
    StoreItemResetAchievementPoints refund;
    data_.BallLeap.AchievementPointsSpent = 5;
    data_.Coins = 100;
    std::shared_ptr<wembric::AudioFormTheme> theme = Globals::FormTheme;
    Globals::FormTheme = nullptr;
    // Without a theme the question cannot be built, and Buy throws before any sound is played or
    // screen pushed.
    EXPECT_THROW(refund.Buy(), std::logic_error);
    Globals::FormTheme = theme;
    // Globals::Game stays null for the rest of this test only, since SetUp sets it again for the
    // next.
    Globals::Game = nullptr;
    EXPECT_THROW(refund.Buy(), std::logic_error);
    EXPECT_TRUE(played_.empty());
    EXPECT_TRUE(screens_.Empty());
}

TEST_F(StoreItemTest, AuraLevelsCostOneMorePointEach) {
    StoreItemLeaderAura leader;
    data_.AchievementPoints = 15;
    // Each aura level n + 1 costs n + 1 points, so five levels cost 1 + 2 + 3 + 4 + 5 = 15.
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(leader.BuyButtonText(), "upgrade " + std::to_string(level + 1));
        ASSERT_TRUE(leader.Buy());
    }
    EXPECT_EQ(data_.LeaderAuraLevel, 5);
    EXPECT_EQ(data_.LeaderAuraPointsSpent, 15);
    EXPECT_EQ(data_.AchievementPoints, 0);
    EXPECT_EQ(leader.ToString(), "leader 5 bonus 5");
    // After the fifth buy the spoken text is the next level's cost.
    EXPECT_EQ(world_.Speech.LastText(), "upgrade 6");
    EXPECT_EQ(played_, std::vector<std::string>(5, "Menu/SkillUpgrade.ogg"));
    EXPECT_EQ(data_.TimeAuraPointsSpent, 0);

    data_.TimeAuraLevel = 7;
    // The time aura's bonus is 5 per level: 7 × 5 = 35.
    EXPECT_EQ(StoreItemTimeAura().ToString(), "time 7 plus 35");
    // At level 13 the bonus percent is 12.999999999999986 in doubles: it is rounded to 13.
    data_.LeaderAuraLevel = 13;
    EXPECT_EQ(leader.ToString(), "leader 13 bonus 13");
}

TEST_F(StoreItemTest, InformationMenusHaveOneItemPerLine) {
    // The text is split on '\n' only, so '\r' stays on the line and empty lines are dropped,
    // including the one after the trailing newline.
    world_.SetTexts({{"StoreItemJumpFeatureInfo", "first\r\nsecond\n\n\nthird\r\n"}});
    auto menu = StoreItemJumpFeature().CreateInfoMenu();
    std::vector<std::string> items;
    for (const auto& item : menu->Items) items.push_back(item->Text);
    EXPECT_EQ(items, (std::vector<std::string>{"first\r", "second", "third\r"}));
    // The last line is the item that Escape selects.
    EXPECT_EQ(menu->EscapeItem, menu->Items.back());

    world_.SetTexts({{"StoreItemJumpFeatureInfo", "\n\n"}});
    auto blank = StoreItemJumpFeature().CreateInfoMenu();
    // Text with only newlines still yields one empty item, which is also the escape item.
    ASSERT_EQ(blank->Items.size(), 1u);
    EXPECT_EQ(blank->Items[0]->Text, "");
    EXPECT_EQ(blank->EscapeItem, blank->Items[0]);
}

}  // namespace
}  // namespace vantorel
