/*
 * Checks the process-wide objects kept by Globals: four sound managers, the music, three menu
 * option sets, the form theme and the game pointer. They are made on first use and dropped by
 * ResetForTests. RulesTestWorld gives each test a fresh folder, pack, game data and shared
 * objects. SetUp adds the options, because the world and object managers take the stored pan mode
 * when made. The tests also cover the pan and volume steps ApplyPanMode sets for each mode and
 * view, and the events it raises. Finally they cover the reward texts of the time statistics and
 * the sounds of an information menu that opens and closes.
 */
#include "game/common/Globals.h"

#include <gtest/gtest.h>

#include "framework/forms/AudioFormTheme.h"
#include "framework/menus/MenuScreen.h"
#include "framework/menus/MenuScreenOptions.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "game/common/GameUtils.h"
#include "game/skills/SkillRules.h"
#include "game/skills/StoreItemInfoMenuClass.h"
#include "game/stats/StatItemRules.h"
#include "tests/game/RulesTestWorld.h"

namespace vantorel {
namespace {

using wembric::Sound;
using wembric::SoundManager;

class GlobalsTest : public ::testing::Test {
protected:
    // A member, so the world is built before SetUp and torn down after TearDown.
    testing::RulesTestWorld world_;

    // Options must exist before any positional manager is made, since those managers read the
    // stored pan mode.
    void SetUp() override { DataStorage::Options = std::make_unique<OptionsStorage>(); }
    // Only the information menu test sets a default manager; clearing it here keeps that manager
    // from reaching later tests.
    void TearDown() override { wembric::MenuScreen::SetDefaultSoundManager(nullptr); }

    // From now on, every settings change of the world and object managers, in order.
    std::shared_ptr<std::vector<std::string>> WatchSettings() {
        // Shared because the handlers capture it by copy and the caller reads it after they run.
        auto log = std::make_shared<std::vector<std::string>>();
        for (auto [name, manager] : {std::pair{"world", Globals::WorldSounds()}, std::pair{"object", Globals::ObjectSounds()}}) {
            std::string who = name;
            // std::to_string prints the float steps and distances with six decimals, as in "world
            // pan 12.000000", while the clean frequency prints as a whole number.
            manager->PanStepChanged.Subscribe([log, who](SoundManager*, const auto& e) { log->push_back(who + " pan " + std::to_string(e.Value)); });
            manager->VolumeStepChanged.Subscribe([log, who](SoundManager*, const auto& e) { log->push_back(who + " volume " + std::to_string(e.Value)); });
            manager->MaxDistanceChanged.Subscribe([log, who](SoundManager*, const auto& e) { log->push_back(who + " distance " + std::to_string(e.Value)); });
            manager->SlotCleanFreaquencyChanged.Subscribe([log, who](SoundManager*, const auto& e) { log->push_back(who + " clean " + std::to_string(e.Value)); });
        }
        return log;
    }
};

TEST_F(GlobalsTest, SharedObjectsAreCreatedTogetherWithTheStoredPanMode) {
    DataStorage::Options->PanMode = Sound::PanMode::CustomFormula;
    // The menu and interface managers hold 100 slots and pan normally whatever is stored. The
    // world and object managers hold 300 and take the stored CustomFormula.
    const std::pair<const std::shared_ptr<SoundManager>&, std::pair<int, Sound::PanMode>> managers[] = {
        {Globals::MenuSounds(), {100, Sound::PanMode::Normal}},
        {Globals::InterfaceSounds(), {100, Sound::PanMode::Normal}},
        {Globals::WorldSounds(), {300, Sound::PanMode::CustomFormula}},
        {Globals::ObjectSounds(), {300, Sound::PanMode::CustomFormula}},
    };
    for (const auto& [manager, expected] : managers) {
        EXPECT_EQ(manager->Capacity(), expected.first);
        EXPECT_EQ(manager->SoundPanMode(), expected.second);
    }
    // Repeated calls return the same object until a reset.
    EXPECT_EQ(Globals::MenuSounds(), Globals::MenuSounds());
    EXPECT_EQ(Globals::Music()->Volume, 100);
    EXPECT_EQ(Globals::Music()->Pitch, 100);
    EXPECT_EQ(Globals::FormTheme, nullptr);
    EXPECT_EQ(Globals::Game, nullptr);

    const wembric::MenuScreenOptions& menu = *Globals::MenuOptions();
    // The main menu has no open or close sound. The store info and result sets share the click and
    // edge sounds, but only the store info set opens and closes with sound.
    EXPECT_EQ((std::vector<std::string>{menu.MoveSound, menu.ActivateSound, menu.EdgeSound, menu.OpenSound, menu.CloseSound}),
              (std::vector<std::string>{"Menu/Click.ogg", "Menu/Enter.ogg", "Menu/Edge.ogg", "", ""}));
    EXPECT_TRUE(menu.ResetPositionOnClose && menu.SpeakCurrentItemOnOpen);
    const wembric::MenuScreenOptions& info = *Globals::StoreInfoMenuOptions();
    EXPECT_EQ((std::vector<std::string>{info.MoveSound, info.ActivateSound, info.EdgeSound, info.OpenSound, info.CloseSound}),
              (std::vector<std::string>{"Menu/StoreInfoClick.ogg", "", "Menu/StoreInfoEdge.ogg", "Menu/StoreInfoOpen.ogg",
                                        "Menu/StoreInfoClose.ogg"}));
    EXPECT_TRUE(!info.ResetPositionOnClose && info.SpeakCurrentItemOnOpen);
    const wembric::MenuScreenOptions& result = *Globals::ResultMenuOptions();
    EXPECT_EQ((std::vector<std::string>{result.MoveSound, result.ActivateSound, result.EdgeSound, result.OpenSound, result.CloseSound}),
              (std::vector<std::string>{"Menu/StoreInfoClick.ogg", "", "Menu/StoreInfoEdge.ogg", "", ""}));
    EXPECT_TRUE(!result.ResetPositionOnClose && result.SpeakCurrentItemOnOpen);

    // The game's rules use the same objects.
    EXPECT_EQ(SkillRules::CreateLevelsInfoMenu(world_.Data().Immateriality)->Options, Globals::StoreInfoMenuOptions());
    // A reset drops them all; the next use creates new ones.
    std::shared_ptr<SoundManager> menuSounds = Globals::MenuSounds();
    // Set by hand so the reset can be seen to clear an assigned member as well as the ones made on
    // demand.
    Globals::FormTheme = std::make_shared<wembric::AudioFormTheme>();
    Globals::ResetForTests();
    EXPECT_NE(Globals::MenuSounds(), menuSounds);
    EXPECT_EQ(Globals::FormTheme, nullptr);
}

TEST_F(GlobalsTest, PanModeSetsTheStepsOfThePositionalManagers) {
    struct Case {
        Sound::PanMode mode;
        bool ballView;
        float worldPan, worldVolume, objectPan, objectVolume;
    };
    // Outside the ball view, the object manager's volume step is one above the world's. The ball
    // view gives both managers the same pan and volume steps.
    const Case cases[] = {
        {Sound::PanMode::Normal, false, 9.5f, 2, 9.5f, 3},
        {Sound::PanMode::Normal, true, 12, 8, 12, 8},
        {Sound::PanMode::CustomFormula, false, 5.2f, 2, 5.2f, 3},
        {Sound::PanMode::CustomFormula, true, 8, 5, 8, 5},
    };
    for (const Case& c : cases) {
        DataStorage::Options->PanMode = c.mode;
        Globals::ApplyPanMode(c.ballView);
        const SoundManager& world = *Globals::WorldSounds();
        const SoundManager& objects = *Globals::ObjectSounds();
        EXPECT_EQ(world.PanStep(), c.worldPan);
        EXPECT_EQ(world.VolumeStep(), c.worldVolume);
        EXPECT_EQ(objects.PanStep(), c.objectPan);
        EXPECT_EQ(objects.VolumeStep(), c.objectVolume);
        for (const SoundManager* manager : {&world, &objects}) {
            EXPECT_EQ(manager->MaxDistance(), 1000);
            // Distance and clean frequency are the same in every mode and view.
            EXPECT_EQ(manager->SlotCleanFreaquency(), 2);
        }
    }
    // Any other pan mode keeps the steps.
    DataStorage::Options->PanMode = static_cast<Sound::PanMode>(7);
    // Pan step 8 is left over from the last case, CustomFormula in the ball view, so the unnamed
    // mode changes nothing.
    Globals::ApplyPanMode(false);
    EXPECT_EQ(Globals::WorldSounds()->PanStep(), 8);
}

TEST_F(GlobalsTest, PanModeRaisesOnlyTheChangesInItsOrder) {
    // Fresh options pan normally, so the ball view brings 12 and 8. Both managers get their steps
    // before either gets its distance and clean frequency.
    auto first = WatchSettings();
    Globals::ApplyPanMode(true);
    EXPECT_EQ(*first, (std::vector<std::string>{"world pan 12.000000", "world volume 8.000000", "object pan 12.000000",
                                                  "object volume 8.000000", "world distance 1000.000000", "world clean 2",
                                                  "object distance 1000.000000", "object clean 2"}));
    // The first watcher stays subscribed. Applying the same values again raises no event on either
    // watcher.
    auto second = WatchSettings();
    Globals::ApplyPanMode(true);
    EXPECT_TRUE(second->empty());
}

TEST_F(GlobalsTest, TimeStatisticsTellDurations) {
    StatisticsStorage& stats = world_.Data().Stats;
    // 120000 ms is the "2 min 0 s" that ToString shows.
    stats.TotalGamingTime.Value = 120000;
    // 180000 ms remain, told as a duration without rounding up.
    EXPECT_EQ(StatItemRules::GetRewardText(stats.TotalGamingTime), "need 3 min 0 s more at 0");
    EXPECT_EQ(StatItemRules::ToString(stats.TotalGamingTime), "TotalGamingTime 2 min 0 s; need 3 min 0 s more at 0");
    // One millisecond remains and is told as 0 s, because the duration is not rounded up.
    stats.TotalTime.Value = 599999;
    EXPECT_EQ(StatItemRules::GetRewardText(stats.TotalTime), "need 0 s more at 0");
    stats.TotalTime.Value = 600000;
    // The claim succeeds at exactly the requirement. The next requirement, 1392000, is 792000 ms
    // away and is told with the argument 1.
    EXPECT_TRUE(StatItemRules::ClaimReward(stats.TotalTime));
    EXPECT_EQ(world_.Speech.LastText(), "need " + GameUtils::GetTimeText(1392000 - 600000) + " more at 1");
}

TEST_F(GlobalsTest, InformationMenusOpenAndCloseWithTheirSounds) {
    // Menu screens play through this manager; its plays are collected into played below.
    wembric::MenuScreen::SetDefaultSoundManager(Globals::MenuSounds());
    std::vector<std::string> played;
    wembric::testing::RecordPlainPlays(*Globals::MenuSounds(), played);
    wembric::ScreenStack stack;
    auto menu = SkillRules::CreateLevelsInfoMenu(world_.Data().Immateriality);
    stack.Push(menu);
    // Pushing the menu speaks its title, with the hint while hints are on, and then the first
    // item.
    EXPECT_EQ(world_.Speech.Texts(), (std::vector<std::string>{"store info with hint", "info Immateriality\r"}));
    DataStorage::Options->DesplayTitleHints = false;
    // Title reads the option each time, so turning hints off changes it without reopening the
    // menu.
    EXPECT_EQ(menu->Title(), "store info");

    menu->MoveNext();
    EXPECT_TRUE(menu->ActivateItem(menu->CurrentItem()));
    EXPECT_TRUE(stack.Empty());
    // Moving plays the click and activating that item closes the menu with its close sound. The
    // store info options have no activate sound, so none is heard.
    EXPECT_EQ(played, (std::vector<std::string>{"Menu/StoreInfoOpen.ogg", "Menu/StoreInfoClick.ogg", "Menu/StoreInfoClose.ogg"}));
}

}  // namespace
}  // namespace vantorel
