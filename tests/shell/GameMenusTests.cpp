// The main, pause, result and skill-slot menus and the game mode form, driven by keys on the game
// with its shipped English texts: what they say, what their items do, the texts they set again
// when they come back to the top, and whole sessions started, paused, abandoned and timed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameMenusTestSupport.h"
#include "entities/notation/NumberNotation.h"
#include "entities/recording/RecordingSelectionMenu.h"
#include "framework/forms/CheckboxControl.h"
#include "framework/forms/ListControl.h"
#include "framework/menus/MenuScreenOptions.h"
#include "framework/sound/Sound.h"
#include "framework/text/LanguagePack.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameScreenClass.h"
#include "shell/forms/GameModeSelectionForm.h"
#include "shell/forms/OptionsForm.h"
#include "shell/forms/ProfileForm.h"
#include "shell/forms/StoreForm.h"
#include "shell/menus/MainMenuClass.h"
#include "shell/menus/PauseMenuClass.h"
#include "shell/menus/ResultMenuClass.h"
#include "shell/menus/SkillSlotSetterMenu.h"
#include "shell/screens/ExitScreenClass.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::WbKeys;
using Texts = std::vector<std::string>;

// A screen with an empty Update, pushed only to cover a menu without doing anything itself.
class Blank : public wembric::Screen {
public:
    void Update(float) override {}
};

// The shipped English texts of the main menu items in order. ItemKeys holds the language pack keys
// of the same items in the same order, so index i in one matches index i in the other.
const Texts EnglishMainMenu{"Start game", "Profile", "Store", "Options", "Recordings", "Exit"};
const Texts ItemKeys{"MainMenuStartGame", "MainMenuProfile",    "MainMenuStore",
                     "MainMenuOptions",   "MainMenuRecordings", "MainMenuExitGame"};

// Tests that begin with the main menu on top, as GameMenusTest leaves it.
class MainMenuTest : public GameMenusTest {};

TEST_F(MainMenuTest, OpeningLoadsTheGameDataStartsTheMusicAndSpeaksTheMenu) {
    auto menu = TopAs<MainMenuClass>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(DataStorage::GameData, nullptr);
    EXPECT_EQ(TextsOf(*menu), EnglishMainMenu);
    // Speech is the menu title, then the focused first item.
    EXPECT_EQ(TakeTexts(), (Texts{"Main menu.", "Start game"}));
    const wembric::Sound& music = *Globals::Music();
    EXPECT_TRUE(music.IsLooping());
    EXPECT_FLOAT_EQ(music.Volume, DataStorage::Options->MusicVolume);
    EXPECT_FLOAT_EQ(Globals::WorldSounds()->PanStep(), 9.5f) << "positional sounds set up without the ball view";
    // The main menu shares the options object Globals hands out for menus.
    EXPECT_EQ(menu->Options, Globals::MenuOptions());
}

// Escape on the main menu does nothing at all: no speech, no sound, the same screen.
TEST_F(MainMenuTest, EscapeDoesNothing) {
    auto menu = Top();
    TakePlayed();
    EXPECT_EQ(Say(WbKeys::ESCAPE), Texts{});
    EXPECT_EQ(Top(), menu);
    EXPECT_EQ(TakePlayed(), Texts{});
}

TEST_F(MainMenuTest, ItemsOpenTheirScreensAndTheMenuRenewsItsTextsWhenItIsBackOnTop) {
    // Downs is how many Down presses from the first item reach the entry. Opened checks the type
    // of the screen that entry opens. The options form must also be marked as coming from the main
    // menu.
    struct Case {
        int Downs;
        std::function<bool(const std::shared_ptr<wembric::Screen>&)> Opened;
    };
    const std::vector<Case> cases{
        {0, [](const auto& screen) { return std::dynamic_pointer_cast<GameModeSelectionForm>(screen) != nullptr; }},
        {1, [](const auto& screen) { return std::dynamic_pointer_cast<ProfileForm>(screen) != nullptr; }},
        {2, [](const auto& screen) { return std::dynamic_pointer_cast<StoreForm>(screen) != nullptr; }},
        {3,
         [](const auto& screen) {
             auto options = std::dynamic_pointer_cast<OptionsForm>(screen);
             return options != nullptr && options->FromMainMenu;
         }},
    };
    auto menu = TopAs<MainMenuClass>();
    for (const auto& test : cases) {
        // Home puts focus back on the first item, since the previous case left it elsewhere.
        Tap(WbKeys::HOME);
        for (int i = 0; i < test.Downs; ++i) Tap(WbKeys::DOWN);
        TakePlayed();
        Tap(WbKeys::RETURN);
        EXPECT_TRUE(test.Opened(Top())) << test.Downs;
        EXPECT_EQ(TakePlayed().front(), "Menu/Enter.ogg");
        // The language changes while the menu is covered.
        wembric::LanguagePack::LoadWithFallback("data/languages/russian.lng");
        TakeTexts();
        Tap(WbKeys::ESCAPE);
        ASSERT_EQ(Top(), menu) << test.Downs;
        const std::string item = menu->Items[static_cast<std::size_t>(test.Downs)]->Text;
        EXPECT_EQ(item, wembric::LanguagePack::GetString(ItemKeys[static_cast<std::size_t>(test.Downs)]));
        EXPECT_NE(item, EnglishMainMenu[static_cast<std::size_t>(test.Downs)]);
        EXPECT_EQ(TakeTexts(), (Texts{wembric::LanguagePack::GetString("MainMenuTitle"), item}));
        // English comes back, so the next case opens its screen from the English menu.
        wembric::LanguagePack::LoadWithFallback("data/languages/english.lng");
    }
}

TEST_F(MainMenuTest, TheRecordingsPauseTheMusicUntilTheyClose) {
    fs::remove_all("userData/recordings");
    wembric::Sound& music = *Globals::Music();
    // True only when the sound system reports the music channel paused and the Sound's own flag
    // agrees.
    auto musicPaused = [&music] {
        bool paused = false;
        music.System().GetPaused(music.Channel, paused);
        return paused && music.Paused;
    };
    // End then Up reaches Recordings, the second item from the end.
    Tap(WbKeys::END);
    Tap(WbKeys::UP);
    Tap(WbKeys::RETURN);
    auto recordings = TopAs<wembric::RecordingSelectionMenu>();
    ASSERT_NE(recordings, nullptr);
    EXPECT_TRUE(fs::is_directory("userData/recordings"));
    EXPECT_EQ(recordings->Directory, "userData/recordings/");
    EXPECT_EQ(recordings->Extension, ".wrc");
    EXPECT_FALSE(recordings->ShowHints);
    EXPECT_EQ(recordings->Options, Globals::MenuOptions());
    EXPECT_TRUE(musicPaused());
    TakePlayed();
    // Calling the callback directly stands for a player screen closing, which plays the enter
    // sound.
    recordings->PlayerClosedCallback();
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Enter.ogg"}) << "a player screen closed";
    // Leaving the recordings resumes the music on the same looping channel.
    Tap(WbKeys::ESCAPE);
    EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
    EXPECT_FALSE(musicPaused());
    EXPECT_TRUE(music.IsLooping()) << "the same channel plays on";
}

TEST_F(MainMenuTest, TheLastItemLeavesTheGameThroughTheExitScreen) {
    // End reaches Exit, the last item.
    Tap(WbKeys::END);
    Tap(WbKeys::RETURN);
    EXPECT_NE(TopAs<ExitScreenClass>(), nullptr);
}

TEST_F(MainMenuTest, TextsFollowALanguageChangeMadeWhileCovered) {
    auto menu = TopAs<MainMenuClass>();
    // Blank covers the menu while Russian is loaded. The menu's texts switch only once Pop puts it
    // back on top, and then they match the Russian strings of ItemKeys.
    TheGame->Screens.Push(std::make_shared<Blank>());
    wembric::LanguagePack::LoadWithFallback("data/languages/russian.lng");
    EXPECT_EQ(TextsOf(*menu), EnglishMainMenu) << "nothing changes while the menu is covered";
    TheGame->Screens.Pop();
    Texts russian;
    for (const auto& key : ItemKeys) russian.push_back(wembric::LanguagePack::GetString(key));
    EXPECT_EQ(TextsOf(*menu), russian);
    EXPECT_NE(russian, EnglishMainMenu);
}

// ---------------------------------------------------------------------------------------------
// The game mode form

class ModeFormTest : public GameMenusTest {
protected:
    // Return on the first main menu item, Start game, opens the form this fixture works on.
    void SetUp() override {
        GameMenusTest::SetUp();
        Tap(WbKeys::RETURN);
        Form = TopAs<GameModeSelectionForm>();
        ASSERT_NE(Form, nullptr);
    }
    // The options file is written again from now on only when it is removed here.
    void ForgetOptionsFile() { fs::remove(DataStorage::OptionsPath); }
    // After ForgetOptionsFile, the file exists again only if the options were saved since.
    bool OptionsSaved() { return fs::exists(DataStorage::OptionsPath); }

    // Reassigned by tests whenever they open the form again.
    std::shared_ptr<GameModeSelectionForm> Form;
};

TEST_F(ModeFormTest, TheFormSpeaksItsControls) {
    // Down moves to Practice, the second mode, and Tab then walks through the checkbox, Start and
    // Back. Each is spoken with a trailing space.
    const std::vector<std::pair<WbKeys, Texts>> steps{
        {WbKeys::DOWN, {"Practice "}},
        {WbKeys::TAB, {"Record the game checkbox unchecked "}},
        {WbKeys::TAB, {"Start button "}},
        {WbKeys::TAB, {"Back button "}},
    };
    for (const auto& [key, said] : steps) EXPECT_EQ(Say(key), said) << said.front();
    // The list's description joins its name and its selected entry.
    EXPECT_EQ(Form->Modes->Description(), "Game mode list. Practice ");
}

TEST_F(ModeFormTest, EscapeGoesBackAndSavesTheOptionsOnlyWhenTheCheckboxChanged) {
    // With nothing changed, Escape goes back without saving.
    ForgetOptionsFile();
    Tap(WbKeys::ESCAPE);
    EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
    EXPECT_FALSE(OptionsSaved());

    Tap(WbKeys::RETURN);
    Form = TopAs<GameModeSelectionForm>();
    // Tab reaches the checkbox, and two Space presses toggle it twice. OptionsChanged stays true
    // though RecordGame is back to false, so Escape saves.
    Tap(WbKeys::TAB);
    Tap(WbKeys::SPACE);
    Tap(WbKeys::SPACE);
    EXPECT_TRUE(Form->OptionsChanged) << "toggled twice, back to its first value";
    EXPECT_FALSE(DataStorage::Options->RecordGame);
    Tap(WbKeys::ESCAPE);
    EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
    EXPECT_TRUE(OptionsSaved());
}

TEST_F(ModeFormTest, TheRecordCheckboxStoresTheOptionAndStartSavesIt) {
    ForgetOptionsFile();
    Tap(WbKeys::TAB);
    // The checkbox sets RecordGame in memory only. The Start button, one Tab further, saves the
    // options and starts a Normal session, the mode selected by default.
    Tap(WbKeys::SPACE);
    EXPECT_TRUE(DataStorage::Options->RecordGame);
    EXPECT_FALSE(OptionsSaved());
    Tap(WbKeys::TAB);
    Tap(WbKeys::RETURN);
    EXPECT_TRUE(OptionsSaved());
    EXPECT_NE(TopAs<GameScreenClass>(), nullptr);
    EXPECT_EQ(GameMode::Current, &GameMode::Normal);
    // Reloaded from the file after a reset, to show the option reached the disk.
    DataStorage::ResetForTests();
    DataStorage::LoadOptions();
    EXPECT_TRUE(DataStorage::Options->RecordGame);
}

TEST_F(ModeFormTest, EachClickKeyOnThePracticeEntryStartsAPracticeSession) {
    // Each round reopens the form, so Down is needed every time to select Practice before the key.
    for (WbKeys key : {WbKeys::RETURN, WbKeys::SPACE, WbKeys::KP_ENTER}) {
        Tap(WbKeys::DOWN);
        Tap(key);
        auto session = TopAs<GameScreenClass>();
        ASSERT_NE(session, nullptr) << static_cast<int>(key);
        EXPECT_EQ(GameMode::Current, &GameMode::Practice);
        // The session is already counting down when it first comes on top.
        EXPECT_EQ(session->Phase, GameScreenClass::Countdown) << "started before it was shown";
        // end()[-2] is the screen just below the top.
        EXPECT_EQ(TheGame->Screens.Screens.end()[-2], Form) << "the form stays beneath the session";
        // Taken off again without playing it; the form goes with it.
        session->finish();
        EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
        Tap(WbKeys::RETURN);
        Form = TopAs<GameModeSelectionForm>();
        ASSERT_NE(Form, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Sessions: the pause menu and the result menu

class SessionMenusTest : public ModeFormTest {
protected:
    // Starts a session of the mode from the form and steps through its countdown.
    void Play(const GameMode& mode) {
        // Normal is selected by default; Practice, the second entry, needs one Down.
        if (&mode == &GameMode::Practice) Tap(WbKeys::DOWN);
        Tap(WbKeys::RETURN);
        Session = TopAs<GameScreenClass>();
        ASSERT_NE(Session, nullptr);
        // Steps 10 ms frames until the countdown is over, failing after 20 s of them.
        RunUntil([this] { return Session->Phase == GameScreenClass::Playing; });
    }
    // Pauses the running session with its pause key.
    std::shared_ptr<PauseMenuClass> Pause() {
        // Drains speech and sounds, so the caller sees only what the pause menu produces.
        TakeTexts();
        TakePlayed();
        Tap(WbKeys::ESCAPE);
        return TopAs<PauseMenuClass>();
    }
    // The session has ended and the main menu is back on top.
    void ExpectBackInTheMainMenu() {
        RunUntil([this] { return TopAs<MainMenuClass>() != nullptr; });
        EXPECT_EQ(GameMode::Current, nullptr);
        EXPECT_EQ(Session->Phase, GameScreenClass::Idle);
        // A null Stack means the form is no longer on the screen stack.
        EXPECT_EQ(Form->Stack, nullptr) << "the form closed itself";
    }

    // The session screen listens to the window: it goes before the game does.
    void TearDown() override {
        Session.reset();
        ModeFormTest::TearDown();
    }

    // The point counter shared through Globals, which the session pauses and reads.
    GamePointCounter& Counter() { return Globals::PointCounter(); }
    std::shared_ptr<GameScreenClass> Session;
};

TEST_F(SessionMenusTest, APausedNormalSessionShowsTheTimeAndTheFiguresInTheChosenNotation) {
    Play(GameMode::Normal);
    // Notation 1 makes Format(123456, 0) differ from plain digits, as the next ASSERT checks.
    wembric::NumberNotation::SetNotation(1);
    Counter().Points = 123456;
    Counter().ObjectHits = 7;
    auto menu = Pause();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Counter().Paused);
    EXPECT_EQ(menu->SecondsLeft, Session->Process->TimeLeft);
    const std::string points = wembric::NumberNotation::Format(123456, 0);
    ASSERT_NE(points, "123456");
    // Two information lines (time left and figures) come before the three actions.
    const Texts expected{std::to_string(menu->SecondsLeft) + " seconds left.",
                         points + " points, 7 object hits, 0 objects destroyed, 0 floor bounces, 0 bat hits.",
                         "Continue", "Options", "Abandon the game"};
    EXPECT_EQ(TextsOf(*menu), expected);
    EXPECT_EQ(TakeTexts(), (Texts{"Game paused.", expected[0]}));
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Pause.ogg"});
    // The figures are not items to activate.
    Tap(WbKeys::RETURN);
    EXPECT_EQ(Top(), menu);
    EXPECT_EQ(TakePlayed(), Texts{});

    // The options come without the resets; a notation chosen there shows when the menu is back.
    Tap(WbKeys::END);
    Tap(WbKeys::UP);
    Tap(WbKeys::RETURN);
    auto options = TopAs<OptionsForm>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->FromMainMenu);
    // The notation is changed while the options form is open. Back on top, the figures line is
    // rebuilt in plain digits, and the title and the focused Options item are spoken.
    wembric::NumberNotation::SetNotation(-1);
    TakeTexts();
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top(), menu);
    EXPECT_EQ(menu->Items[1]->Text, "123456 points, 7 object hits, 0 objects destroyed, 0 floor bounces, 0 bat hits.");
    EXPECT_EQ(TakeTexts(), (Texts{"Game paused.", "Options"}));
    EXPECT_TRUE(Counter().Paused) << "the session stays paused under the options";
}

TEST_F(SessionMenusTest, EscapeInThePauseMenuContinuesWithoutTheActivationSound) {
    Play(GameMode::Practice);
    auto menu = Pause();
    ASSERT_NE(menu, nullptr);
    // In Practice, one line about the mode replaces the time and figures lines.
    EXPECT_EQ(TextsOf(*menu),
              (Texts{"Practice mode: no time limit and no points.", "Continue", "Options", "Abandon the game"}));
    TakePlayed();
    // Escape goes straight back to the session, playing only the unpause sound and resuming the
    // counter, with the game still running.
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top(), Session);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/Unpause.ogg"});
    EXPECT_FALSE(Counter().Paused);
    EXPECT_EQ(Session->Process->Ended, GameProcessClass::Running);
    // The session runs on and can be paused again.
    Frame();
    EXPECT_NE(Pause(), nullptr);
}

TEST_F(SessionMenusTest, AbandoningEndsTheSessionAsLostAndReturnsToTheMainMenu) {
    Play(GameMode::Normal);
    ASSERT_NE(Pause(), nullptr);
    // End selects Abandon the game. The session stays on top, marked Lost, and its counter stays
    // paused until the next frame moves it to Ending.
    Tap(WbKeys::END);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(Top(), Session);
    EXPECT_EQ(Session->Process->Ended, GameProcessClass::Lost);
    EXPECT_TRUE(Counter().Paused) << "abandoning does not resume the session";
    Frame();
    EXPECT_EQ(Session->Phase, GameScreenClass::Ending);
    TakeTexts();
    ExpectBackInTheMainMenu();
    // Only the main menu's title and first item are spoken; the form says nothing as it leaves.
    EXPECT_EQ(TakeTexts(), (Texts{"Main menu.", "Start game"})) << "the form left without a word";
}

TEST_F(SessionMenusTest, ATimedOutSessionShowsItsPointsAndCoinsUntilAnItemIsChosen) {
    // Turned off so that nothing else comes between the end of the session and the result menu.
    DataStorage::Options->ShowRewardAvailableDialog = false;
    Play(GameMode::Normal);
    // One second left, so the session times out shortly after its countdown.
    Session->Process->TimeLeft = 1;
    RunUntil([this] { return Session->Phase == GameScreenClass::Ending; });
    // Fines end with the game; the coins are counted from the points after the fade.
    Counter().Points = 1000;
    TakeTexts();
    RunUntil([this] { return TopAs<ResultMenuClass>() != nullptr; });
    auto menu = TopAs<ResultMenuClass>();
    EXPECT_EQ(menu->Options, Globals::ResultMenuOptions());
    EXPECT_EQ(TextsOf(*menu), (Texts{"Points: 1000", "Coins earned: 11"}));
    // Speech is the time-up notice, then the focused points line.
    EXPECT_EQ(TakeTexts(), (Texts{"Time is up.", "Points: 1000"}));
    TakePlayed();
    // Escape does not close the result menu. Down reaches the coins line and plays StoreInfoClick,
    // and Return there ends the session.
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top(), menu);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(TakePlayed(), Texts{"Menu/StoreInfoClick.ogg"});
    Tap(WbKeys::RETURN);
    ExpectBackInTheMainMenu();
}

TEST_F(SessionMenusTest, TheResultMenuGivesTheChosenItemToItsCallback) {
    std::vector<wembric::MenuItem*> chosen;
    // Built directly, with a callback that records each item chosen.
    auto menu = std::make_shared<ResultMenuClass>([&chosen](wembric::MenuItem* item) { chosen.push_back(item); });
    Counter().Points = -40;
    Counter().RewardCoins = 0;
    TheGame->Screens.Push(menu);
    // The texts come from the counter as it stands at construction: negative points and zero coins
    // are shown as they are.
    EXPECT_EQ(TextsOf(*menu), (Texts{"Points: -40", "Coins earned: 0"}));
    Tap(WbKeys::DOWN);
    Tap(WbKeys::RETURN);
    Tap(WbKeys::UP);
    Tap(WbKeys::RETURN);
    // Down then Return chooses the coins item, and Up then Return the points item, in that order.
    EXPECT_EQ(chosen, (std::vector<wembric::MenuItem*>{menu->CoinsItem.get(), menu->PointsItem.get()}));
    EXPECT_EQ(Top(), menu) << "only the callback closes it";
}

// ---------------------------------------------------------------------------------------------
// The skill-slot menu

TEST_F(MainMenuTest, WithNoSkillBoughtTheSkillSlotMenuOffersOnlyNoneAndBack) {
    // The first slot of the game data the main menu loaded. With no skill bought, the menu offers
    // only the none entry and Back.
    SkillSlot& slot = DataStorage::GameData->SkillSlots[0];
    auto menu = std::make_shared<SkillSlotSetterMenu>(slot);
    TheGame->Screens.Push(menu);
    EXPECT_EQ(TextsOf(*menu), (Texts{wembric::LanguagePack::GetString("SkillsNoneNameFull"), "Back"}));
    // The second-to-last spoken text is the menu's title.
    EXPECT_EQ(TakeTexts().end()[-2], "Choose the skill for this slot.");
    // Escape leaves the slot menu and returns to the main menu.
    Tap(WbKeys::ESCAPE);
    EXPECT_NE(TopAs<MainMenuClass>(), nullptr);
}

}  // namespace
}  // namespace vantorel::testing
