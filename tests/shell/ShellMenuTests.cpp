/*
 * Tests three option menus on a running game: the language menu, the sound-learning menu and the
 * ball loop menu. ShellMenuTest starts the game with saved English options and puts an inert
 * screen under each menu. Open pushes a menu and discards the speech and sounds that came before,
 * so each test sees only what its key taps cause. Checks cover the top of the stack, the names of
 * played sounds, texts from the pack, and what the stored options hold.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellTestSupport.h"
#include "framework/screens/Screen.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/menus/BallLoopSelectionMenu.h"
#include "shell/menus/LanguageSelectMenuClass.h"
#include "shell/menus/LearnSoundsMenu.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;

// A screen whose update is empty, kept under each opened menu so that closing the menu leaves a
// known screen on top.
class Blank : public wembric::Screen {
public:
    void Update(float) override {}
};

// The game running with English chosen, a blank screen at the bottom of its stack.
class ShellMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::Options->LanguagePackName = "english";
        // An earlier run: the game starts at the logo (which the set-up removes), without the update
        // check.
        DataStorage::Options->FirstLaunch = false;
        DataStorage::Options->CheckForUpdatesOnStartup = false;
        // Saved before ResetForTests, so the start finds these options on disk.
        DataStorage::SaveOptions();
        DataStorage::ResetForTests();
        StartGame();
        // Replaces the start's first screen, so only Blank is on the stack before a menu opens.
        TheGame->Screens.Pop();
        TheGame->Screens.Push(std::make_shared<Blank>());
        RecordMenuSounds();
    }
    template <class Menu, class... Args>
    std::shared_ptr<Menu> Open(Args... args) {
        auto menu = std::make_shared<Menu>(args...);
        TheGame->Screens.Push(menu);
        // Discards what opening spoke and played, so checks see only what later taps cause.
        TakeTexts();
        TakePlayed();
        return menu;
    }
    bool IsTop(const std::shared_ptr<wembric::Screen>& screen) { return TheGame->Screens.Top() == screen; }
};

TEST_F(ShellMenuTest, TheLanguageMenuOfTheOptionsClosesWithEscapeWithoutAChange) {
    auto menu = Open<LanguageSelectMenuClass>(false);
    // One item for each pack in data/languages, plus the closing item.
    ASSERT_EQ(menu->Items.size(), wembric::LanguagePack::GetPackNames("data/languages/").size() + 1);
    EXPECT_EQ(menu->Items.back()->Text, "Close");
    EXPECT_EQ(menu->EscapeItem, menu->Items.back());
    // Once the options file is removed, its absence after Escape shows that closing wrote nothing.
    fs::remove(DataStorage::OptionsPath);
    Tap(WbKeys::ESCAPE);
    EXPECT_FALSE(IsTop(menu));
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "english");
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
}

TEST_F(ShellMenuTest, TheLanguageMenuOfTheOptionsSwitchesThePackAndReturns) {
    auto menu = Open<LanguageSelectMenuClass>(false);
    int russian = 0;
    while (menu->Items[static_cast<std::size_t>(russian)]->Text != "russian") ++russian;
    for (int i = 0; i < russian; ++i) Tap(WbKeys::DOWN);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TheGame->Screens.Count(), 1u) << "only the screen below is left";
    EXPECT_EQ(wembric::LanguagePack::GetString("OptionsScreenCloseButton"), "Zakryt");
    // A key found only in English throws, so russian was loaded with no English fallback.
    EXPECT_THROW(wembric::LanguagePack::GetString(EnglishOnlyKey), wembric::LanguagePackKeyNotFoundException);
    DataStorage::ResetForTests();
    // Reloading from disk shows the choice was saved, not only held in memory.
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "russian");
}

TEST_F(ShellMenuTest, EachSoundLearningItemPlaysOnlyItsOwnSound) {
    for (const auto& [key, sound] : LearnSoundsMenu::SoundItems()) WriteSound(sound);
    auto menu = Open<LearnSoundsMenu>();
    EXPECT_EQ(menu->Title(), "Learn sounds, hint");
    for (const auto& [key, sound] : LearnSoundsMenu::SoundItems()) {
        Tap(WbKeys::RETURN);
        EXPECT_EQ(TakePlayed(), std::vector<std::string>{sound}) << key;
        EXPECT_TRUE(IsTop(menu));
        Tap(WbKeys::DOWN);
        // Discards whatever moving down played, so the next check holds only that item's sound.
        TakePlayed();
    }
    // After one Down per sound item, the closing item is current.
    EXPECT_EQ(menu->CurrentItem()->Text, "Close");
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{"Menu/Enter.ogg"});
    EXPECT_FALSE(IsTop(menu));
}

class BallLoopMenuTest : public ShellMenuTest {
protected:
    void SetUp() override {
        ShellMenuTest::SetUp();
        for (int n = 1; n <= BallLoopSelectionMenu::SoundCount; ++n) {
            WriteSound("Ball/" + BallLoopSelectionMenu::BallLoopFile(n));
        }
        // Records the id of each slot the menu sound manager destroys, so tests can tell which
        // previews were stopped.
        Globals::MenuSounds()->SoundSlotDestroyed.Subscribe(
            [this](wembric::SoundManager*, const wembric::SoundManager::SoundSlotEventArgs& slot) {
                Destroyed.push_back(slot.Id);
            });
    }
    std::vector<int32_t> Destroyed;
};

TEST_F(BallLoopMenuTest, SpaceReplacesThePreviewAndNothingOnTheCloseItem) {
    auto menu = Open<BallLoopSelectionMenu>();
    // Items are numbered from one.
    EXPECT_EQ(menu->Items[3]->Text, "Sound 4");
    Tap(WbKeys::SPACE);
    ASSERT_NE(menu->PreviewSlot, nullptr);
    int32_t first = menu->PreviewSlot->Id();
    Tap(WbKeys::SPACE);
    // A second Space on the same item destroys the first preview's slot and starts a new one.
    EXPECT_EQ(Destroyed, std::vector<int32_t>{first});
    int32_t second = menu->PreviewSlot->Id();
    Tap(WbKeys::DOWN);
    Tap(WbKeys::SPACE);
    EXPECT_EQ(Destroyed, (std::vector<int32_t>{first, second}));
    // Moving plays Click between the previews, and each preview plays its own item's ball loop
    // file.
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"Ball/BallLoop1.ogg", "Ball/BallLoop1.ogg", "Menu/Click.ogg",
                                                      "Ball/BallLoop2.ogg"}));
    Tap(WbKeys::END);
    TakePlayed();
    Tap(WbKeys::SPACE);
    // On the closing item, Space plays nothing and destroys nothing, so the Sound 2 preview is not
    // stopped.
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_EQ(Destroyed.size(), 2u);
}

TEST_F(BallLoopMenuTest, ChoosingASoundStoresItsFileAndEscapeChangesNothing) {
    auto menu = Open<BallLoopSelectionMenu>();
    Tap(WbKeys::ESCAPE);
    EXPECT_FALSE(IsTop(menu));
    EXPECT_EQ(DataStorage::Options->BallLoopSound, "BallLoop1.ogg");

    menu = Open<BallLoopSelectionMenu>();
    for (int i = 0; i < 3; ++i) Tap(WbKeys::DOWN);
    Tap(WbKeys::SPACE);
    ASSERT_NE(menu->PreviewSlot, nullptr);
    int32_t preview = menu->PreviewSlot->Id();
    Tap(WbKeys::RETURN);
    EXPECT_FALSE(IsTop(menu));
    EXPECT_EQ(DataStorage::Options->BallLoopSound, "BallLoop4.ogg");
    // Choosing stores the file name and destroys the slot of the running preview.
    EXPECT_EQ(Destroyed, std::vector<int32_t>{preview});
}

}  // namespace
}  // namespace vantorel::testing
