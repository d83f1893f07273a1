// The profile, store and practice skill-level forms driven by keys on a running game: what each
// control says, reward claims, purchases and refusals, skill slots, upgrades and session levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/SliderControl.h"
#include "framework/forms/TabControl.h"
#include "framework/menus/MenuScreen.h"
#include "framework/screens/Screen.h"
#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/storage/DataStorage.h"
#include "shell/forms/ModifiedListControl.h"
#include "shell/forms/ProfileForm.h"
#include "shell/forms/SkillLevelsSetForm.h"
#include "shell/forms/StoreForm.h"
#include "shell/menus/SkillSlotSetterMenu.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;
using Texts = std::vector<std::string>;

// A screen that does nothing each frame; it is pushed under the forms so that closing a form
// leaves exactly one screen, which the skill level tests check with a count of 1.
class Blank : public wembric::Screen {
public:
    void Update(float) override {}
};

// The fake window layer, also keeping what is put on the clipboard.
class ClipboardWindowSystem : public wembric::testing::FakeWindowSystem {
public:
    // Every string the code under test puts on the clipboard, in the order it arrived.
    std::vector<std::string> Copied;
    // Reports success, so a Ctrl+C copy goes through and the form can announce it.
    bool SetClipboardText(const char* text) override {
        Copied.emplace_back(text);
        return true;
    }
};

// Builds the English text pack as key-to-text pairs, with placeholders %1 to %4 kept short so
// tests can check what was filled in: "Points: %1" with 3 achievement points is spoken as "Points:
// 3".
std::map<std::string, std::string> PackTexts() {
    std::map<std::string, std::string> texts{
        {"OptionsScreenCloseButton", "Close"},
        {"ProfileTitle", "Profile"},
        {"ProfileStatsPageTitle", "Statistics"},
        {"ProfileAurasPageTitle", "Auras"},
        {"SkillsPageTitle", "Skills"},
        {"AchievementPoints", "Points: %1"},
        {"AchievementPointsTotal", "Total points: %1"},
        {"StatRewardsTotal", "Rewards: %1"},
        {"SkillSlotsTitle", "Slots"},
        {"SkillsListTitle", "Skill list"},
        {"SkillsEmpty", "No skills"},
        {"ProfileStatsCopied", "Copied"},
        {"StatRewardAvailable", "reward %1 ready"},
        {"StatRewardRequirements", "need %1 more at %2"},
        {"StatRewardError", "no reward"},
        {"TimeString1", "%1 d %2 h %3 min %4 s"},
        {"TimeString2", "%1 h %2 min %3 s"},
        {"TimeString3", "%1 min %2 s"},
        {"TimeString4", "%1 s"},
        {"TimeStringIncorrect", "incorrect"},
        {"AuraLeaderText", "leader %1 bonus %2"},
        {"AuraTimeText", "time %1 plus %2"},
        {"AuraUpgradeButton", "upgrade %1"},
        {"StoreButtonUpgradeMaxed", "maxed"},
        {"SkillsNoneNameFull", "empty"},
        {"SkillSlotText", "slot %1 %2"},
        {"SkillsLevelInfo", "levels"},
        {"StoreInfoTitle", "Information"},
        {"SkillSlotSetterMenuTitle", "Set slot"},
        {"SkillSlotSetterMenuBack", "Back"},
        {"StoreTitle", "Store"},
        {"StoreCoins", "Coins: %1"},
        {"StoreCatigories", "Categories"},
        {"StoreCatigoriesCharacter", "Character"},
        {"StoreCatigoriesObjects", "Objects"},
        {"StoreButtonUpgrade", "level for %1"},
        {"StoreButtonUnlock", "unlock for %1"},
        {"StoreButtonUnlockUnlocked", "unlocked"},
        {"StoreButtonUnlockObjectUnlocked", "object unlocked"},
        {"StoreButtonUnlockSkillUnlocked", "skill unlocked"},
        {"StoreButtonReset", "reset for %1"},
        {"StoreItemResetAchievementPointsQuestion", "really reset?"},
        {"YesOrNoScreenYes", "yes"},
        {"YesOrNoScreenNo", "no"},
        {"StoreItemPowerRecoveringText", "recovery %1"},
        {"StoreItemMinObjectIncreaseText", "objects %1"},
        {"SkillLevelsSetFormTitle", "Skill levels"},
        {"SkillLevelsSetFormPowerRecoveringBonusChanger", "Recovery"},
        {"SkillLevelsSetFormSkillLevel", "Level of %1"},
        {"SkillLevelsSetFormBack", "Back"},
    };
    // Each statistic text carries its value, then its reward line. BallCeilHits at 25 with a
    // reward ready reads "BallCeilHits 25; reward 2 ready".
    for (const char* stat : {"BallCeilHits", "BallFloorHits", "BallsCaught", "BatHits", "DestroyedObjects",
                             "MaximumPoints", "ObjectHits", "PerfectHitsStreak", "StepsMade", "TotalSkillsUsed",
                             "TotalGamingTime", "TotalTime", "TotalPoints"}) {
        texts[std::string("StatItem") + stat] = std::string(stat) + " %1; %2";
    }
    // Each of the six skills gets a line, a level-info line, a short and full name, and store info
    // and entry texts, all keyed by its name.
    for (std::string name : {"ShadowStrike", "Immateriality", "SuperElasticity", "ObjectSpawner", "Magnetism", "BallLeap"}) {
        // The shadow strike fills two value slots, so its cost moves to %4. Level 1 of it reads
        // "ShadowStrike L1 v15,1 c35", and magnetism reads "Magnetism L1 v2 c360".
        std::string values = name == "ShadowStrike" ? "v%2,%3 c%4" : "v%2 c%3";
        texts["Skills" + name + "Text"] = name + " L%1 " + values;
        texts["Skills" + name + "LevelInfoText"] = "level %1 " + values;
        texts["Skills" + name + "Name"] = "short " + name;
        texts["Skills" + name + "NameFull"] = "full " + name;
        texts["StoreItemSkill" + name + "Info"] = "info " + name;
        texts["StoreItemSkill" + name + "Text"] = "Skill" + name;
    }
    // The info texts span two lines joined by a carriage return and line feed.
    for (std::string entry : {"JumpFeature", "BallCatchFeature", "MineObject", "ResetAchievementPoints",
                              "PowerRecovering", "MinObjectIncrease"}) {
        texts["StoreItem" + entry + "Info"] = "info " + entry + "\r\nsecond line";
        // emplace leaves keys that already exist alone. "StoreItemPowerRecoveringText" and
        // "StoreItemMinObjectIncreaseText" keep "recovery %1" and "objects %1", which is why the
        // store speaks "recovery 0" and "objects 0".
        texts.emplace("StoreItem" + entry + "Text", entry);
    }
    // Purchase refusal codes 1 to 8 are spoken as "error 1" to "error 8", so a test can tell which
    // refusal it got: too few coins gives 1, too few achievement points gives 4.
    for (int code = 1; code <= 8; ++code) texts["StoreBuyError" + std::to_string(code)] = "error " + std::to_string(code);
    return texts;
}

// The game running in English with a new game data record, the forms' theme, a blank screen at the
// bottom of the stack and every menu sound recorded.
class ProgressFormsTest : public ShellTest {
protected:
    // The order matters. The language pack, sounds and options go to disk before the game starts,
    // and the game data, theme and sound recording are put in place after it.
    void SetUp() override {
        ShellTest::SetUp();
        // The pack is written as flat JSON by hand. The texts hold no quotes or backslashes, so
        // carriage returns and line feeds are the only characters that need escaping.
        std::string json = R"({"Culture":"en")";
        for (const auto& [key, text] : PackTexts()) {
            std::string escaped;
            for (char c : text) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
            json += ",\"" + key + "\":\"" + escaped + "\"";
        }
        WriteLanguage("english", json + "}");
        // Only these menu sounds are written as files, and the tests expect to hear them played.
        for (const char* sound : {"Menu/Error.ogg", "Menu/StatReward.ogg", "Menu/SkillUpgrade.ogg", "Menu/StoreBuy.ogg",
                                  "Menu/Slider.ogg", "Menu/TabSwitch.ogg", "Menu/StoreInfoOpen.ogg",
                                  "Menu/StoreInfoClose.ogg", "Menu/StoreInfoClick.ogg", "Menu/StoreInfoEdge.ogg"}) {
            WriteSound(sound);
        }
        // A fresh options record is saved, so the game reads these settings rather than any left
        // over from an earlier test.
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::Options->LanguagePackName = "english";
        // An earlier run: the game starts at the logo (which the set-up removes), without the update
        // check.
        DataStorage::Options->FirstLaunch = false;
        DataStorage::Options->CheckForUpdatesOnStartup = false;
        DataStorage::Options->DesplayTitleHints = false;
        DataStorage::SaveOptions();
        DataStorage::ResetForTests();
        // Installed before the game starts, so the game reads its key presses from this object and
        // clipboard copies land in Copied.
        Keys = std::make_shared<ClipboardWindowSystem>();
        wembric::platform::SetWindowSystem(Keys);
        StartGame();
        TheGame->Screens.Pop();
        // Replaces whatever record the start loaded, so each test begins from default progress and
        // sets only the fields it needs.
        DataStorage::GameData = std::make_unique<GameDataStorage>();
        auto theme = std::make_shared<wembric::AudioFormTheme>();
        // Enter.ogg and Click.ogg are not among the sound files written above, unlike the slider
        // and tab switch sounds.
        theme->ElementClickSounds["Default"] = "Menu/Enter.ogg";
        theme->ListMoveSounds["Default"] = "Menu/Click.ogg";
        theme->SliderIndexChangeSounds["Default"] = "Menu/Slider.ogg";
        theme->TabSwitchSounds["Default"] = "Menu/TabSwitch.ogg";
        Globals::FormTheme = theme;
        // The forms are pushed above this blank screen, never directly on the game's own start
        // screen.
        TheGame->Screens.Push(std::make_shared<Blank>());
        // From here on, played sounds are kept until TakePlayed hands them over.
        RecordMenuSounds();
    }

    // Valid only after SetUp has created the game data record; tests change progress directly
    // through it.
    GameDataStorage& Data() { return *DataStorage::GameData; }

    // Builds the form, puts it on top and runs one frame so it opens. It then drops the opening
    // speech and sounds, so later checks see only what keys cause.
    template <class Form, class... Args>
    std::shared_ptr<Form> Open(Args&&... args) {
        auto form = std::make_shared<Form>(std::forward<Args>(args)...);
        TheGame->Screens.Push(form);
        Frame();
        TakeTexts();
        TakePlayed();
        return form;
    }

    // Presses and releases a key, optionally with a modifier held around it.
    void Press(WbKeys key, WbKeys modifier = WbKeys::UNKNOWN) {
        // The modifier goes down a frame ahead, so it is already held when the key is pressed.
        if (modifier != WbKeys::UNKNOWN) {
            Keys->PushKey(static_cast<int>(modifier), true);
            Frame();
        }
        // The key is held over two frames before it is released. The modifier and the key are
        // released together, then one more frame lets the release register.
        Keys->PushKey(static_cast<int>(key), true);
        Frame();
        Frame();
        Keys->PushKey(static_cast<int>(key), false);
        if (modifier != WbKeys::UNKNOWN) Keys->PushKey(static_cast<int>(modifier), false);
        Frame();
    }
    // Presses a key and returns what was spoken.
    Texts Say(WbKeys key, WbKeys modifier = WbKeys::UNKNOWN) {
        // Drains older speech first, so the result holds only what this one press caused.
        TakeTexts();
        Press(key, modifier);
        return TakeTexts();
    }
    // Compares the screen objects themselves, not their types.
    bool IsTop(const std::shared_ptr<wembric::Screen>& screen) { return TheGame->Screens.Top() == screen; }
    // Reads the focused control's spoken description; a control must have focus.
    std::string Focused(const wembric::AudioForm& form) { return form.FocusedControl()->Description(); }

    // The same object the game uses as its window system; tests push keys through it and read
    // copies from it.
    std::shared_ptr<ClipboardWindowSystem> Keys;
};

// ---------------------------------------------------------------------------------------------
// Profile

TEST_F(ProgressFormsTest, TheProfileSpeaksEveryControlOfItsPages) {
    // With 3 points left and 3 spent on the leader aura, the total reads 6. Reward level 2 on
    // ceiling hits gives "Rewards: 2", and 25 hits leaves the third reward ready.
    Data().AchievementPoints = 3;
    Data().LeaderAuraLevel = 2;
    Data().LeaderAuraPointsSpent = 3;
    Data().Stats.BallCeilHits.RewardLevel = 2;
    Data().Stats.BallCeilHits.Value = 25;
    TakeTexts();
    // Pushed directly rather than through Open, so that the speech made on opening can be checked.
    TheGame->Screens.Push(std::make_shared<ProfileForm>());
    EXPECT_EQ(TakeTexts(), (Texts{"Profile", " tab panel Statistics tab 1 of 3 "}));
    // The one statistic with a reward waiting comes first.
    const std::vector<std::pair<WbKeys, Texts>> steps = {
        {WbKeys::TAB, {" list. BallCeilHits 25; reward 2 ready 1 of 13 "}},
        {WbKeys::DOWN, {"TotalPoints 0; need 2500 more at 0 2 of 13"}},
        {WbKeys::TAB, {"Points: 3 "}},
        {WbKeys::TAB, {"Total points: 6 "}},
        {WbKeys::TAB, {"Rewards: 2 "}},
        {WbKeys::TAB, {"Close button "}},
        {WbKeys::TAB, {" tab panel Statistics tab 1 of 3 "}},
        {WbKeys::RIGHT, {"Auras tab 2 of 3"}},
        {WbKeys::TAB, {"Points: 3 "}},
        {WbKeys::TAB, {" list. leader 2 bonus 2 1 of 2 "}},
        {WbKeys::TAB, {"upgrade 3 button "}},
        {WbKeys::TAB, {"Close button "}},
        {WbKeys::TAB, {" tab panel Auras tab 2 of 3 "}},
        {WbKeys::RIGHT, {"Skills tab 3 of 3"}},
        {WbKeys::TAB, {"No skills "}},
        {WbKeys::TAB, {"Close button "}},
    };
    // Streaming the expected first line into a failing check names the step that went wrong.
    for (const auto& [key, said] : steps) EXPECT_EQ(Say(key), said) << said.front();
}

TEST_F(ProgressFormsTest, AClaimMovesTheStatisticBehindTheWaitingOnesAndTellsWhatStandsInItsPlace) {
    // Both statistics have their first reward waiting: 5 ceiling hits and 25 balls caught.
    Data().Stats.BallCeilHits.Value = 5;
    Data().Stats.BallsCaught.Value = 25;
    auto form = Open<ProfileForm>();
    Press(WbKeys::TAB);
    EXPECT_EQ(Focused(*form), " list. BallCeilHits 5; reward 0 ready 1 of 13 ");
    TakeTexts();

    // Claiming gives one achievement point and raises the reward level to 1. The item now
    // announces the next requirement, and focus moves on to the other waiting statistic.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/StatReward.ogg"}) << "the list's own click is silent in this theme";
    EXPECT_EQ(Speech->Spoken(), (std::vector<wembric::SpokenText>{{"need 6 more at 1", true},
                                                                  {"BallsCaught 25; reward 0 ready", false}}));
    EXPECT_EQ(Data().AchievementPoints, 1);
    EXPECT_EQ(Data().Stats.BallCeilHits.RewardLevel, 1);
    EXPECT_EQ(form->AchievementPointsLabel->Text(), "Points: 1");
    EXPECT_EQ(form->AchievementPointsTotalLabel->Text(), "Total points: 1");
    EXPECT_EQ(form->RewardsTotalLabel->Text(), "Rewards: 1");
    // The claimed statistic is no longer waiting, so it drops from the front of the list back to
    // its place at index 8.
    ASSERT_EQ(form->Statistics->Items.size(), 13u);
    EXPECT_EQ(form->Statistics->Items[8].ToString(), "BallCeilHits 5; need 6 more at 1") << "back in display order";
    TakeTexts();

    // Claiming the second one leaves no reward waiting; the next claim is refused and changes nothing.
    Press(WbKeys::RETURN);
    TakePlayed();
    TakeTexts();
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Error.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"no reward"});
    EXPECT_EQ(Data().AchievementPoints, 2);
    EXPECT_EQ(form->AchievementPointsLabel->Text(), "Points: 2");
}

TEST_F(ProgressFormsTest, CtrlCCopiesTheSpokenStatisticAndCAloneDoesNot) {
    // 250 steps puts the first step reward in reach, so this line heads the list.
    Data().Stats.StepsMade.Value = 250;
    auto form = Open<ProfileForm>();
    Press(WbKeys::TAB);
    const std::string line = "StepsMade 250; reward 0 ready";
    EXPECT_EQ(form->Statistics->SelectedItem()->ToString(), line);
    TakeTexts();
    // C without Ctrl neither copies nor speaks.
    Press(WbKeys::C);
    EXPECT_TRUE(Keys->Copied.empty());
    EXPECT_TRUE(TakeTexts().empty());
    Press(WbKeys::C, WbKeys::LCTRL);
    // The copy holds the item text alone, without the list's spoken "1 of 13" position.
    EXPECT_EQ(Keys->Copied, Texts{line});
    EXPECT_EQ(TakeTexts(), Texts{"Copied"});
}

TEST_F(ProgressFormsTest, AurasAreBoughtOnlyWithTheButtonAndARefusalChangesNothing) {
    auto form = Open<ProfileForm>();
    // Right moves to the aura tab; two tabs then put focus on the aura list.
    Press(WbKeys::RIGHT);
    Press(WbKeys::TAB);
    Press(WbKeys::TAB);
    ASSERT_EQ(form->FocusedControl(), form->Auras);
    TakeTexts();
    TakePlayed();
    // None of Enter, Space or keypad Enter buys from the aura list: it plays nothing and says
    // nothing.
    for (WbKeys key : {WbKeys::RETURN, WbKeys::SPACE, WbKeys::KP_ENTER}) Press(key);
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_TRUE(TakeTexts().empty());

    EXPECT_EQ(Say(WbKeys::TAB), Texts{"upgrade 1 button "});
    // The save file is deleted, so its absence after the press shows that a refusal writes
    // nothing.
    fs::remove(DataStorage::GameDataPath);
    // With no points, buying the first leader level is refused with code 4.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Error.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"error 4"});
    EXPECT_EQ(Data().LeaderAuraLevel, 0);
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));

    Data().AchievementPoints = 3;
    // The first leader level costs 1 point, so 3 becomes 2, and the file is saved again. The
    // button then shows the next price, 2, and the total counts 2 held plus 1 spent.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/SkillUpgrade.ogg"}) << "the buy button makes no click of its own";
    EXPECT_EQ(TakeTexts(), Texts{"upgrade 2"});
    EXPECT_EQ(Data().LeaderAuraLevel, 1);
    EXPECT_EQ(Data().AchievementPoints, 2);
    EXPECT_TRUE(fs::exists(DataStorage::GameDataPath));
    EXPECT_EQ(form->AchievementPointsLabel->Text(), "Points: 2");
    EXPECT_EQ(form->AchievementPointsTotalLabel->Text(), "Total points: 3");

    // Choosing the time aura shows its own price on the button.
    Press(WbKeys::TAB, WbKeys::LSHIFT);
    Press(WbKeys::DOWN);
    EXPECT_EQ(form->BuyAura->Text(), "upgrade 1");
}

// The skills page of a player who bought the shadow strike and magnetism.
class ProfileSkillsTest : public ProgressFormsTest {
protected:
    void SetUp() override {
        ProgressFormsTest::SetUp();
        Data().ShadowStrike.Unlocked = true;
        Data().Magnetism.Unlocked = true;
        // Index 6 is slot 7, since slot numbers start at 1; magnetism begins there.
        Data().SkillSlots[6].SkillName = Skill::Names::Magnetism;
        Form = Open<ProfileForm>();
        // End jumps the tab panel to its last page, the skills page.
        Press(WbKeys::END);
        TakeTexts();
    }
    std::shared_ptr<ProfileForm> Form;
};

TEST_F(ProfileSkillsTest, TheSkillsPageSpeaksSlotsSkillsAndTheNextLevelsPrice) {
    // RefreshTexts is needed because the points were changed after the form opened.
    Data().AchievementPoints = 4;
    Form->RefreshTexts();
    const std::vector<std::pair<WbKeys, Texts>> steps = {
        {WbKeys::TAB, {"Points: 4 "}},
        {WbKeys::TAB, {"Slots list. slot 1 empty 1 of 10 "}},
        {WbKeys::END, {"slot 10 empty 10 of 10"}},
        {WbKeys::TAB, {"Skill list list. ShadowStrike L1 v15,1 c35 1 of 2 "}},
        {WbKeys::DOWN, {"Magnetism L1 v2 c360 2 of 2"}},
        {WbKeys::TAB, {"upgrade 10 button "}},
    };
    for (const auto& [key, said] : steps) EXPECT_EQ(Say(key), said) << said.front();
}

TEST_F(ProfileSkillsTest, ASkillPutIntoASlotLeavesTheSlotThatHeldIt) {
    // Two tabs reach the slot list, and two downs select slot 3, which is index 2.
    Press(WbKeys::TAB);
    Press(WbKeys::TAB);
    Press(WbKeys::DOWN);
    Press(WbKeys::DOWN);
    TakeTexts();
    Press(WbKeys::RETURN);
    auto menu = std::dynamic_pointer_cast<SkillSlotSetterMenu>(TheGame->Screens.Top());
    ASSERT_NE(menu, nullptr);
    // The menu edits slot 3. It lists the unlocked skills, then "empty", then "Back".
    EXPECT_EQ(menu->Slot.Number, 3);
    EXPECT_EQ(TakeTexts(), (Texts{"Set slot", "full ShadowStrike"}));
    std::vector<std::string> items;
    for (const auto& item : menu->Items) items.push_back(item->Text);
    EXPECT_EQ(items, (Texts{"full ShadowStrike", "full Magnetism", "empty", "Back"}));

    // Choosing magnetism puts it into slot 3 and clears slot 7, which held it, so one skill never
    // sits in two slots.
    Press(WbKeys::DOWN);
    Press(WbKeys::RETURN);
    EXPECT_TRUE(IsTop(Form));
    EXPECT_EQ(Data().SkillSlots[2].SkillName, Skill::Names::Magnetism);
    EXPECT_EQ(Data().SkillSlots[6].SkillName, Skill::Names::None);
    EXPECT_EQ(TakeTexts().back(), "Slots list. slot 3 full Magnetism 3 of 10 ") << "the list speaks the live slot";

    // "none" empties only this slot; Escape leaves every slot as it is.
    Data().SkillSlots[0].SkillName = Skill::Names::ShadowStrike;
    // Enter reopens the menu on slot 3; End then Up selects "empty".
    Press(WbKeys::RETURN);
    Press(WbKeys::END);
    Press(WbKeys::UP);
    Press(WbKeys::RETURN);
    EXPECT_EQ(Data().SkillSlots[2].SkillName, Skill::Names::None);
    EXPECT_EQ(Data().SkillSlots[0].SkillName, Skill::Names::ShadowStrike);
    // The menu opens once more and Escape closes it without touching any slot.
    Press(WbKeys::RETURN);
    Press(WbKeys::ESCAPE);
    EXPECT_TRUE(IsTop(Form));
    EXPECT_EQ(Data().SkillSlots[0].SkillName, Skill::Names::ShadowStrike);
}

TEST_F(ProfileSkillsTest, AnUpgradeIsPaidWithAchievementPointsAndRefusedWithoutThem) {
    // Three tabs reach the skill list, Down selects magnetism, and Tab moves on to the buy button.
    Press(WbKeys::TAB);
    Press(WbKeys::TAB);
    Press(WbKeys::TAB);
    Press(WbKeys::DOWN);
    Press(WbKeys::TAB);
    ASSERT_EQ(Form->FocusedControl(), Form->BuySkill);
    Data().AchievementPoints = 9;
    TakePlayed();
    TakeTexts();
    // 9 points are one short of the price of 10, so the purchase is refused with code 4 and level
    // and points stay as they were.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Error.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"error 4"});
    EXPECT_EQ(Data().Magnetism.Level, 1);
    EXPECT_EQ(Data().AchievementPoints, 9);

    Data().AchievementPoints = 10;
    // With exactly 10 points the upgrade goes through and leaves 0. The button shows the next
    // price, 18, and the total counts the 10 spent.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/SkillUpgrade.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"upgrade 18"});
    EXPECT_EQ(Data().Magnetism.Level, 2);
    EXPECT_EQ(Data().AchievementPoints, 0);
    EXPECT_EQ(Form->BuySkill->Text(), "upgrade 18");
    EXPECT_EQ(Form->AchievementPointsLabel->Text(), "Points: 0");
    EXPECT_EQ(Form->AchievementPointsTotalLabel->Text(), "Total points: 10");

    // Enter on a skill reads out its levels; leaving that menu comes back to the profile.
    Press(WbKeys::TAB, WbKeys::LSHIFT);
    TakeTexts();
    Press(WbKeys::RETURN);
    ASSERT_NE(std::dynamic_pointer_cast<StoreItemInfoMenuClass>(TheGame->Screens.Top()), nullptr);
    EXPECT_EQ(TakeTexts(), (Texts{"Information", "info Magnetism\r"}));
    Press(WbKeys::ESCAPE);
    EXPECT_TRUE(IsTop(Form));
}

// ---------------------------------------------------------------------------------------------
// Store

TEST_F(ProgressFormsTest, TheStoreSpeaksItsPagesEntriesAndButtons) {
    // 5000 coins covers every price shown, so each entry offers a buy button.
    Data().Coins = 5000;
    TakeTexts();
    TheGame->Screens.Push(std::make_shared<StoreForm>());
    // Focus starts on the coins label. The character page lists 3 entries, the skills page 7 and
    // the objects page 2; each Tab on a list is followed by that entry's button price.
    EXPECT_EQ(TakeTexts(), (Texts{"Store", "Coins: 5000 "}));
    const std::vector<std::pair<WbKeys, Texts>> steps = {
        {WbKeys::TAB, {"Categories tab panel Character tab 1 of 3 "}},
        {WbKeys::TAB, {" list. recovery 0 1 of 3 "}},
        {WbKeys::TAB, {"level for 25 button "}},
        {WbKeys::TAB, {"Close button "}},
        {WbKeys::TAB, {"Coins: 5000 "}},
        {WbKeys::TAB, {"Categories tab panel Character tab 1 of 3 "}},
        {WbKeys::RIGHT, {"Skills tab 2 of 3"}},
        {WbKeys::TAB, {" list. SkillShadowStrike 1 of 7 "}},
        {WbKeys::END, {"ResetAchievementPoints 7 of 7"}},
        {WbKeys::TAB, {"reset for 100 button "}},
        {WbKeys::TAB, {"Close button "}},
        {WbKeys::TAB, {"Coins: 5000 "}},
        {WbKeys::TAB, {"Categories tab panel Skills tab 2 of 3 "}},
        {WbKeys::RIGHT, {"Objects tab 3 of 3"}},
        {WbKeys::TAB, {" list. objects 0 1 of 2 "}},
        {WbKeys::DOWN, {"MineObject 2 of 2"}},
        {WbKeys::TAB, {"unlock for 4500 button "}},
    };
    for (const auto& [key, said] : steps) EXPECT_EQ(Say(key), said) << said.front();
}

TEST_F(ProgressFormsTest, APurchaseUpdatesTheStoreAtOnceAndARefusalChangesNothing) {
    Data().Coins = 100;
    auto form = Open<StoreForm>();
    // Two tabs reach the character list, Down selects the jump feature priced at 100, and Tab
    // reaches the buy button.
    Press(WbKeys::TAB);
    Press(WbKeys::TAB);
    Press(WbKeys::DOWN);
    Press(WbKeys::TAB);
    ASSERT_EQ(form->FocusedControl(), form->Character.Buy);
    EXPECT_EQ(form->Character.Buy->Text(), "unlock for 100");
    TakePlayed();
    TakeTexts();
    // The purchase spends all 100 coins and updates the label and button at once, and the game
    // data is saved.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/StoreBuy.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"unlocked"});
    EXPECT_TRUE(Data().JumpFeatureUnlocked);
    EXPECT_EQ(Data().Coins, 0);
    EXPECT_EQ(form->Coins->Text(), "Coins: 0");
    EXPECT_EQ(form->Character.Buy->Text(), "unlocked");
    ASSERT_TRUE(fs::exists(DataStorage::GameDataPath));

    // The catch feature costs 150: refused with code 1, sound and text, and nothing changes.
    Press(WbKeys::TAB, WbKeys::LSHIFT);
    Press(WbKeys::DOWN);
    Press(WbKeys::TAB);
    EXPECT_EQ(form->Character.Buy->Text(), "unlock for 150");
    fs::remove(DataStorage::GameDataPath);
    TakePlayed();
    TakeTexts();
    Press(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Error.ogg"});
    EXPECT_EQ(TakeTexts(), Texts{"error 1"});
    EXPECT_FALSE(Data().BallCatchFeatureUnlocked);
    EXPECT_EQ(Data().Coins, 0);
    EXPECT_EQ(form->Coins->Text(), "Coins: 0");
    EXPECT_EQ(form->Character.Buy->Text(), "unlock for 150");
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
}

TEST_F(ProgressFormsTest, TheStoreRefreshesWhenItComesBackToTheTop) {
    Data().Coins = 500;
    auto form = Open<StoreForm>();
    // Tab then Right opens the skills page, and Tab focuses its list, where Enter opens the first
    // entry's information menu.
    Press(WbKeys::TAB);
    Press(WbKeys::RIGHT);
    Press(WbKeys::TAB);
    TakeTexts();
    Press(WbKeys::RETURN);
    ASSERT_NE(std::dynamic_pointer_cast<StoreItemInfoMenuClass>(TheGame->Screens.Top()), nullptr);
    EXPECT_EQ(TakeTexts(), (Texts{"Information", "info ShadowStrike"}));
    // Bought while the store was covered: the store shows it on its return.
    Data().Coins = 50;
    Data().ShadowStrike.Unlocked = true;
    Press(WbKeys::ESCAPE);
    EXPECT_TRUE(IsTop(form));
    EXPECT_EQ(form->Coins->Text(), "Coins: 50");
    EXPECT_EQ(form->SkillItems.Buy->Text(), "skill unlocked");
    EXPECT_EQ(TakeTexts(), Texts{" list. SkillShadowStrike 1 of 7 "});
}

// ---------------------------------------------------------------------------------------------
// Practice skill levels

TEST_F(ProgressFormsTest, TheSkillLevelFormWritesOnlyTheSessionsLevelsAndResumesOnEscape) {
    Data().PowerRecoveringLevel = 3;
    Data().ShadowStrike.Unlocked = true;
    Data().ShadowStrike.Level = 4;
    Data().BallLeap.Unlocked = true;
    Data().Magnetism.Level = 3;  // bought levels of a skill not bought in the store give no slider
    int32_t power = 2;
    // Each pair is a key with a session level; the form changes only the entries that have a
    // slider.
    SkillLevelsSetForm::SkillLevelTable levels{{1, 4}, {5, 3}, {6, 1}};
    int resumed = 0;
    TakeTexts();
    // The callback counts how often the form calls it, so the test can see exactly one call on
    // Escape.
    auto form = std::make_shared<SkillLevelsSetForm>(power, levels, [&resumed] { ++resumed; });
    TheGame->Screens.Push(form);
    EXPECT_EQ(TakeTexts(), (Texts{"Skill levels", "Recovery slider: 2 "}));
    // Only the shadow strike and ball leap are unlocked, so they get the only two skill sliders.
    ASSERT_EQ(form->SkillChangers.size(), 2u);
    EXPECT_EQ(form->SkillChangers[0]->Name, "SkillLevelsSetFormSkillShadowStrikeChanger");
    EXPECT_EQ(form->SkillChangers[1]->Name, "SkillLevelsSetFormSkillBallLeapChanger");
    TakePlayed();

    // The recovery slider moves from 2 to 3, stays silent at 3, the bought level, and Home drops
    // it to 0. The shadow strike moves from 4 to 3, and the ball leap stays silent both ways at 1,
    // its only value.
    const std::vector<std::pair<WbKeys, Texts>> steps = {
        {WbKeys::RIGHT, {"3"}},
        {WbKeys::RIGHT, {}},
        {WbKeys::HOME, {"0"}},
        {WbKeys::TAB, {"Level of short ShadowStrike slider: 4 "}},
        {WbKeys::LEFT, {"3"}},
        {WbKeys::TAB, {"Level of short BallLeap slider: 1 "}},
        {WbKeys::RIGHT, {}},
        {WbKeys::LEFT, {}},
        {WbKeys::TAB, {"Back button "}},
    };
    for (const auto& [key, said] : steps) EXPECT_EQ(Say(key), said);
    // One slider sound for each of the three changes; the silent presses play nothing.
    EXPECT_EQ(TakePlayed(), (Texts{"Menu/Slider.ogg", "Menu/Slider.ogg", "Menu/Slider.ogg"}));
    // The session values are written back through the references, while the bought levels in the
    // game data stay untouched.
    EXPECT_EQ(power, 0);
    EXPECT_EQ(levels, (SkillLevelsSetForm::SkillLevelTable{{1, 3}, {5, 3}, {6, 1}}));
    EXPECT_EQ(Data().PowerRecoveringLevel, 3);
    EXPECT_EQ(Data().ShadowStrike.Level, 4);

    EXPECT_EQ(resumed, 0);
    // Escape calls the callback once and removes the form, leaving the blank screen alone.
    Press(WbKeys::ESCAPE);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(TheGame->Screens.Count(), 1u);
}

TEST_F(ProgressFormsTest, WithNothingBoughtTheSkillLevelFormHasARecoverySliderFixedAtZero) {
    // Nothing is bought and the table is empty, so the form has only the recovery slider and Back.
    int32_t power = 0;
    SkillLevelsSetForm::SkillLevelTable levels;
    // An empty callback is passed; pressing Back still closes the form.
    auto form = Open<SkillLevelsSetForm>(power, levels, std::function<void()>());
    EXPECT_TRUE(form->SkillChangers.empty());
    EXPECT_EQ(form->Controls.Count(), 2);
    // The slider is fixed at 0, so none of these keys moves it or says anything.
    for (WbKeys key : {WbKeys::RIGHT, WbKeys::END, WbKeys::LEFT}) EXPECT_TRUE(Say(key).empty());
    EXPECT_EQ(Say(WbKeys::TAB), Texts{"Back button "});
    // Enter on Back closes the form, and the session values come back unchanged.
    Press(WbKeys::RETURN);
    EXPECT_EQ(TheGame->Screens.Count(), 1u);
    EXPECT_EQ(power, 0);
    EXPECT_TRUE(levels.empty());
}

}  // namespace
}  // namespace vantorel::testing
