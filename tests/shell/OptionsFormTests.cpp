// The options form driven by keys: its pages from the main menu and from the pause menu, every
// option stored and applied, the menus, screens and forms it opens, the resets behind their
// questions, and the options written whenever it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScreensTestSupport.h"
#include "VantorelSettings.h"
#include "entities/configurator/KeyMapConfiguratorForm.h"
#include "entities/dialogs/MessageBox.h"
#include "entities/notation/NumberNotation.h"
#include "framework/core/Exceptions.h"
#include "framework/core/GameInstance.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/CheckboxControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/SliderControl.h"
#include "framework/forms/TabControl.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/stats/StatItemRules.h"
#include "game/storage/DataStorage.h"
#include "shell/MainClass.h"
#include "shell/forms/OptionsForm.h"
#include "shell/menus/BallLoopSelectionMenu.h"
#include "shell/menus/LanguageSelectMenuClass.h"
#include "shell/menus/LearnSoundsMenu.h"
#include "shell/screens/CheckUpdatesScreen.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using wembric::AudioFormControl;
using wembric::WbKeys;

// Returns the file's bytes unchanged, or an empty string when it cannot be opened.
std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Control names in page order, so a whole page's contents can be compared in one check.
std::vector<std::string> Names(const std::vector<std::shared_ptr<AudioFormControl>>& controls) {
    std::vector<std::string> names;
    for (const auto& control : controls) names.push_back(control->Name);
    return names;
}

// Starts the game with chosen options, opens the options form, and reaches its controls by keys
// the way a player would.
class OptionsFormTest : public ScreensTest {
protected:
    // Starts the game with options changed as given, with theme sounds for clicks, list moves,
    // sliders and checkboxes, and the menu music playing.
    void StartWith(const std::function<void(OptionsStorage&)>& change = nullptr) {
        // The requested changes are applied to the options before the game starts.
        StoreOptions(change);
        Start();
        auto& theme = *Globals::FormTheme;
        // Theme sounds for the "Default" style, so that TakePlayed shows clicks, list moves,
        // slider moves and checkbox changes by these file names.
        theme.ElementClickSounds["Default"] = "Menu/Enter.ogg";
        theme.ListMoveSounds["Default"] = "Menu/Click.ogg";
        theme.SliderIndexChangeSounds["Default"] = "Menu/Slider.ogg";
        theme.CheckboxStateChangeSounds["Default"] = {"Menu/CheckboxOff.ogg", "Menu/CheckboxOn.ogg"};
        wembric::Sound& music = *Globals::Music();
        music.Load("Menu/Music.ogg");
        // The music plays at the stored music volume, which is 20 in the tests that change
        // nothing, and it is not paused, so a music volume change reaches it.
        music.SetVolume(DataStorage::Options->MusicVolume);
        music.Play(true, false);
    }
    std::shared_ptr<OptionsForm> Open(bool fromMainMenu = true) {
        // Each call builds a fresh form. The frame lets it speak and play its opening, which is
        // then dropped, so checks see only what the test's own keys cause.
        Form = std::make_shared<OptionsForm>(fromMainMenu);
        Screens().Push(Form);
        Frame();
        TakeTexts();
        TakePlayed();
        return Form;
    }
    // Turns to the page that holds the control and focuses it, by keys; a control of the form
    // itself is focused directly.
    void Reach(const std::shared_ptr<AudioFormControl>& control) {
        // Finds which of the five tab pages holds the control; a result of 5 means no page does,
        // so the control belongs to the form itself, such as Close.
        int page = 0;
        while (page < 5) {
            const auto& controls = Form->Tabs->TabPages[static_cast<std::size_t>(page)]->Controls;
            if (std::find(controls.begin(), controls.end(), control) != controls.end()) break;
            ++page;
        }
        if (page < 5) {
            // Focus goes to the form's first control. Home then selects the first page, and each
            // Right turns one page further.
            Form->FocusControl(0);
            Tap(WbKeys::HOME);
            for (int i = 0; i < page; ++i) Tap(WbKeys::RIGHT);
            ASSERT_EQ(Form->Tabs->SelectedIndex, page);
            // At most 20 Tabs are tried; the assert below reports any control that was never
            // reached.
            for (int i = 0; i < 20 && Form->FocusedControl() != control; ++i) Tap(WbKeys::TAB);
        } else {
            Form->FocusControl(Form->Controls.IndexOf(control.get()));
        }
        ASSERT_EQ(Form->FocusedControl(), control) << control->Name;
        TakeTexts();
        TakePlayed();
    }
    // Answers yes to resetting the options while the restart cannot succeed, and checks that
    // nothing of the player's was lost and that the failure was logged and told.
    void ResetOptionsAndExpectTheRestartToFail();
    // Answers the question on top: yes is the button after the text, no is Escape.
    void Answer(bool yes) {
        // A question box must be on top. Yes is the button one Tab after the text, and Escape
        // answers no.
        ASSERT_NE(Top<wembric::MessageBox>(), nullptr);
        if (yes) {
            Tap(WbKeys::TAB);
            Tap(WbKeys::RETURN);
        } else {
            Tap(WbKeys::ESCAPE);
        }
    }
    OptionsStorage& Options() { return *DataStorage::Options; }
    // Reads what the options file holds without losing the live options: the live object is moved
    // aside, the file is loaded, a copy is taken and the same object is put back, so references to
    // the live options stay valid.
    OptionsStorage StoredOptions() {
        auto kept = std::move(DataStorage::Options);
        DataStorage::LoadOptions();
        OptionsStorage stored = *DataStorage::Options;
        DataStorage::Options = std::move(kept);
        return stored;
    }

    std::shared_ptr<OptionsForm> Form;
};

// [SECTION] Pages

TEST_F(OptionsFormTest, ThePagesHoldTheirControlsAndTheResetsOnlyFromTheMainMenu) {
    // From either menu, the pages hold the controls listed here. Only a form opened from the main
    // menu adds the save wipe and the options reset to the first page and the key reset to the
    // keys page.
    StartWith();
    const std::vector<std::string> general = {
        "OptionsSelectLanguage",           "OptionsLearnSounds",    "", "OptionsDisplayTitleHints",
        "OptionsCheckForUpdatesOnStartup", "OptionsCheckForUpdates"};
    for (bool fromMainMenu : {true, false}) {
        SCOPED_TRACE(fromMainMenu);
        Open(fromMainMenu);
        EXPECT_EQ(Form->Title(), EnglishText("OptionsScreenTitleWithHint"));
        std::vector<std::string> first = general;
        std::vector<std::string> keys = {"OptionsConfigureKeys"};
        if (fromMainMenu) {
            first.insert(first.end(), {"OptionsWipeSave", "OptionsResetOptions"});
            keys.push_back("OptionsResetKeyConfig");
        }
        EXPECT_EQ(Names(Form->GeneralPage->Controls), first) << "no system-voice checkbox on this system";
        // The nameless third control of the general page is the notation list.
        EXPECT_EQ(Form->GeneralPage->Controls[2], Form->NotationList);
        EXPECT_EQ(Names(Form->SoundPage->Controls),
                  (std::vector<std::string>{"OptionsGameVolume", "OptionsMusicVolume", "OptionsAllowOverMaxVolume",
                                            "OptionsChangeBallLoopSound", "OptionsModeChange"}));
        EXPECT_EQ(Names(Form->BehaviourPage->Controls),
                  (std::vector<std::string>{"OptionsAllowPlayObjectNotify", "OptionsPlayBatHitSuccessSound",
                                            "OptionsSaveCharacterView", "OptionsShowResultMenu",
                                            "OptionsShowRewardAvailableDialog", "OptionsPauseWhenWindowLostFocus",
                                            "OptionsShowUpdateCheckErrorOnStartup"}));
        EXPECT_EQ(Names(Form->RecordingPage->Controls),
                  (std::vector<std::string>{"OptionsAutosaveRecording", "OptionsRecordingCancilation"}));
        EXPECT_EQ(Names(Form->KeysPage->Controls), keys);
        EXPECT_EQ(Form->CancelControl, Form->Close);
        EXPECT_EQ(Form->Close->Text(), EnglishText("OptionsScreenCloseButton"));
        EXPECT_EQ(Form->Tabs->Text(), "");
        EXPECT_EQ(Form->KeysPage->Text, EnglishText("OptionsScreenCatigoriesKeyConfiguration"));
        EXPECT_EQ(Form->ModeChange->Items.size(), 2u);
        // The list holds one item more than there are notations: the first item stands for no
        // notation.
        EXPECT_EQ(Form->NotationList->Items.size(), wembric::NumberNotation::Notations.size() + 1);
        Tap(WbKeys::ESCAPE);
    }
}

TEST_F(OptionsFormTest, EveryCheckboxStoresItsOwnOption) {
    StartWith();
    Open();
    // Each checkbox is paired with the option it stores, through a pointer to that member.
    const std::vector<std::pair<std::shared_ptr<wembric::CheckboxControl>, bool OptionsStorage::*>> cases = {
        {Form->DisplayTitleHints, &OptionsStorage::DesplayTitleHints},
        {Form->CheckForUpdatesOnStartup, &OptionsStorage::CheckForUpdatesOnStartup},
        {Form->AllowPlayObjectNotify, &OptionsStorage::AllowPlayObjectNotifySounds},
        {Form->PlayBatHitSuccessSound, &OptionsStorage::PlayBatHitSuccessSound},
        {Form->SaveCharacterView, &OptionsStorage::SaveCharacterView},
        {Form->ShowResultMenu, &OptionsStorage::ShowResultMenu},
        {Form->ShowRewardAvailableDialog, &OptionsStorage::ShowRewardAvailableDialog},
        {Form->PauseWhenWindowLostFocus, &OptionsStorage::PauseWhenWindowLostFocus},
        {Form->ShowUpdateCheckErrorOnStartup, &OptionsStorage::ShowUpdateCheckErrorOnStartup},
        {Form->AutosaveRecording, &OptionsStorage::AutosaveRecording},
        {Form->RecordingCancellation, &OptionsStorage::RecordingCancellation},
    };
    // For every checkbox, the box starts as its option does, Space flips the live option, and the
    // file keeps the old value until the form closes.
    for (const auto& [checkbox, option] : cases) {
        SCOPED_TRACE(checkbox->Name);
        bool before = Options().*option;
        EXPECT_EQ(checkbox->Checked, before);
        Reach(checkbox);
        Tap(WbKeys::SPACE);
        EXPECT_EQ(Options().*option, !before);
        EXPECT_EQ(StoredOptions().*option, before) << "written only when the form closes";
    }
}

// The system-voice checkbox is not placed on any page here, so its change event is raised
// directly. Both the option and the speech output's preference must follow each change.
TEST_F(OptionsFormTest, TheSystemVoiceCheckboxStoresAndAppliesThePreference) {
    StartWith();
    Open();
    ASSERT_FALSE(OptionsForm::ShowsPrefereSapi);
    Form->PrefereSapi->CheckedChanged.Invoke(Form->PrefereSapi.get(), {true});
    EXPECT_TRUE(Options().PrefereSapi);
    EXPECT_TRUE(wembric::Speech::Output().PreferSapi());
    Form->PrefereSapi->CheckedChanged.Invoke(Form->PrefereSapi.get(), {false});
    EXPECT_FALSE(Options().PrefereSapi);
    EXPECT_FALSE(wembric::Speech::Output().PreferSapi());
}

// [SECTION] Sound

TEST_F(OptionsFormTest, UncheckingTheOverMaximumBringsAVolumeAbove100DownTo100) {
    // A stored maximum of 200 checks the box. Unchecking it lowers both sliders' maximum to 100,
    // clamps the music from 150 down to 100 and applies that to the music, and leaves the game
    // volume at 80. Since only the music slider's value changed, a single slider sound is played.
    StartWith([](OptionsStorage& options) {
        options.MaximumVolume = 200;
        options.MusicVolume = 150;
        options.GameVolume = 80;
    });
    Open();
    EXPECT_TRUE(Form->AllowOverMaxVolume->Checked);
    EXPECT_EQ(Form->MusicVolume->Maximum(), 200);
    EXPECT_EQ(Form->MusicVolume->Value(), 150);
    Reach(Form->AllowOverMaxVolume);
    Tap(WbKeys::SPACE);
    EXPECT_EQ(Options().MaximumVolume, 100);
    EXPECT_EQ(Form->MusicVolume->Maximum(), 100);
    EXPECT_EQ(Form->GameVolume->Maximum(), 100);
    EXPECT_EQ(Form->MusicVolume->Value(), 100);
    EXPECT_EQ(Options().MusicVolume, 100);
    EXPECT_EQ(Globals::Music()->Volume, 100);
    EXPECT_EQ(Form->GameVolume->Value(), 80);
    EXPECT_EQ(Options().GameVolume, 80);
    auto played = TakePlayed();
    EXPECT_EQ(std::count(played.begin(), played.end(), "Menu/Slider.ogg"), 1) << "only the music slider moved";

    // Checking the box again raises the maximum back to 200, but the music stays at 100: the clamp
    // does not undo itself.
    Tap(WbKeys::SPACE);
    EXPECT_EQ(Options().MaximumVolume, 200);
    EXPECT_EQ(Form->GameVolume->Maximum(), 200);
    EXPECT_EQ(Form->MusicVolume->Value(), 100);
}

// A maximum of 150 does not check the box, yet both sliders keep 150 as their maximum. The game
// volume slider steps 1 per arrow and 5 per page.
TEST_F(OptionsFormTest, AStoredMaximumOf150LeavesTheCheckboxUncheckedAndTheSlidersAt150) {
    StartWith([](OptionsStorage& options) { options.MaximumVolume = 150; });
    Open();
    EXPECT_FALSE(Form->AllowOverMaxVolume->Checked);
    EXPECT_EQ(Form->GameVolume->Maximum(), 150);
    EXPECT_EQ(Form->MusicVolume->Maximum(), 150);
    EXPECT_EQ(Form->GameVolume->Minimum(), 0);
    EXPECT_EQ(Form->GameVolume->Step(), 1);
    EXPECT_EQ(Form->GameVolume->PageStep, 5);
}

// Right takes the game volume from 50 to 51 and speaks "51%". PageDown then lowers it by the page
// step of 5, to 46, which reaches the menu and interface sounds while the music and its option
// stay at 20.
TEST_F(OptionsFormTest, TheGameVolumeChangesTheMenuAndInterfaceSoundsButNotTheMusic) {
    StartWith();
    Open();
    Reach(Form->GameVolume);
    Tap(WbKeys::RIGHT);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"51%"});
    Tap(WbKeys::PAGEDOWN);
    EXPECT_EQ(Options().GameVolume, 46);
    EXPECT_EQ(Globals::MenuSounds()->Volume(), 46);
    EXPECT_EQ(Globals::InterfaceSounds()->Volume(), 46);
    EXPECT_EQ(Globals::Music()->Volume, 20);
    EXPECT_EQ(Options().MusicVolume, 20);
}

// While the music plays, the music volume follows the slider to 21. Once the music is paused, the
// option still goes to 22 but the music itself stays at 21.
TEST_F(OptionsFormTest, TheMusicVolumeReachesTheMusicOnlyWhileItPlays) {
    StartWith();
    Open();
    Reach(Form->MusicVolume);
    Tap(WbKeys::RIGHT);
    EXPECT_EQ(Options().MusicVolume, 21);
    EXPECT_EQ(Globals::Music()->Volume, 21);
    Globals::Music()->Play(true, true);
    ASSERT_TRUE(Globals::Music()->Paused);
    Tap(WbKeys::RIGHT);
    EXPECT_EQ(Options().MusicVolume, 22);
    EXPECT_EQ(Globals::Music()->Volume, 21);
}

// Down picks the second stereo mode, which switches the world and object sounds with a pan step of
// 5.2. The menu sounds keep the normal mode. Up returns both to normal, with a pan step of 9.5.
TEST_F(OptionsFormTest, TheStereoModeSwitchesBothPositionalManagers) {
    StartWith();
    Open();
    EXPECT_EQ(Form->ModeChange->SelectedIndex, 0);
    Reach(Form->ModeChange);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(Options().PanMode, wembric::Sound::PanMode::CustomFormula);
    for (const auto& manager : {Globals::WorldSounds(), Globals::ObjectSounds()}) {
        EXPECT_EQ(manager->SoundPanMode(), wembric::Sound::PanMode::CustomFormula);
        EXPECT_FLOAT_EQ(manager->PanStep(), 5.2f);
    }
    EXPECT_EQ(Globals::MenuSounds()->SoundPanMode(), wembric::Sound::PanMode::Normal);
    Tap(WbKeys::UP);
    EXPECT_EQ(Options().PanMode, wembric::Sound::PanMode::Normal);
    EXPECT_EQ(Globals::WorldSounds()->SoundPanMode(), wembric::Sound::PanMode::Normal);
    EXPECT_FLOAT_EQ(Globals::ObjectSounds()->PanStep(), 9.5f);
    EXPECT_EQ(StoredOptions().PanMode, wembric::Sound::PanMode::Normal);
}

// A stored custom-formula mode opens the form with the second item of the list selected.
TEST_F(OptionsFormTest, AStoredSecondStereoModeSelectsTheSecondItem) {
    StartWith([](OptionsStorage& options) { options.PanMode = wembric::Sound::PanMode::CustomFormula; });
    Open();
    EXPECT_EQ(Form->ModeChange->SelectedIndex, 1);
    EXPECT_EQ(Form->ModeChange->SelectedItem()->ToString(),
              EnglishText("OptionsScreenSoundPanRepresentationModeNarrowedCenter"));
}

// [SECTION] Lists

TEST_F(OptionsFormTest, ActivationKeysOnTheTwoListsNeitherClickNorSound) {
    StartWith();
    Open();
    for (const auto& list : {Form->ModeChange, Form->NotationList}) {
        SCOPED_TRACE(list->Name);
        int clicks = 0;
        list->Clicked.Subscribe([&clicks](AudioFormControl*) { ++clicks; });
        Reach(list);
        for (WbKeys key : {WbKeys::RETURN, WbKeys::SPACE, WbKeys::KP_ENTER}) Tap(key);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(TakePlayed().empty());
        EXPECT_EQ(Top<OptionsForm>(), Form);
    }
    Reach(Form->LearnSounds);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(TakePlayed().front(), "Menu/Enter.ogg") << "a button does click";
}

// The list starts on its first item, no notation. Two Downs give notation index 1, which is
// applied to the number notation and the option alike, and Escape writes it to the file.
TEST_F(OptionsFormTest, TheNotationListChoosesAndStoresTheNotation) {
    StartWith();
    Open();
    EXPECT_EQ(Form->NotationList->SelectedIndex, 0) << "no notation chosen";
    Reach(Form->NotationList);
    Tap(WbKeys::DOWN);
    Tap(WbKeys::DOWN);
    EXPECT_EQ(wembric::NumberNotation::CurrentNotationIndex, 1);
    EXPECT_EQ(Options().NumberNotationIndex, 1);
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(StoredOptions().NumberNotationIndex, 1);
}

// [SECTION] Closing

TEST_F(OptionsFormTest, EscapeAndTheCloseButtonBothWriteTheOptions) {
    // Both Escape and Return on Close take the form off the stack and write the options file.
    // Toggling the option once in each round brings it back to where it started, true.
    StartWith();
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        Open();
        fs::remove(DataStorage::OptionsPath);
        Reach(Form->ShowResultMenu);
        Tap(WbKeys::SPACE);
        if (escape) {
            Tap(WbKeys::ESCAPE);
        } else {
            Reach(Form->Close);
            Tap(WbKeys::RETURN);
        }
        EXPECT_FALSE(OnStack<OptionsForm>());
        ASSERT_TRUE(fs::exists(DataStorage::OptionsPath));
        EXPECT_EQ(StoredOptions().ShowResultMenu, Options().ShowResultMenu);
    }
    EXPECT_TRUE(Options().ShowResultMenu) << "toggled twice";
}

// Escape in the same frame as Return on Close, or as an Alt shortcut of the tabs, must close the
// form exactly once. Only the form leaves the stack, the focus stays on Close, the options are
// written, and the tabs are not announced.
TEST_F(OptionsFormTest, EscapeWithReturnOrAShortcutInOneFrameClosesTheFormOnce) {
    StartWith();
    struct Case {
        const char* Name;
        WbKeys Key;
        std::vector<WbKeys> With;
    };
    const Case cases[] = {
        {"escape and return", WbKeys::RETURN, {WbKeys::ESCAPE}},
        {"escape and an alt shortcut", WbKeys::T, {WbKeys::ESCAPE, WbKeys::LALT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        // T becomes the tabs' shortcut, so Alt+T is a shortcut the form would otherwise act on.
        Form->Tabs->ShortcutKey = WbKeys::T;
        Reach(Form->Close);
        std::size_t below = Screens().Count() - 1;
        fs::remove(DataStorage::OptionsPath);
        // The key and the keys held with it reach the form in one frame.
        wembric::testing::TapKey(*Windows, c.Key, c.With, [this] { Frame(); });
        EXPECT_FALSE(OnStack<OptionsForm>());
        EXPECT_EQ(Screens().Count(), below) << "only the form left the stack";
        EXPECT_EQ(Form->FocusedIndex, Form->Controls.IndexOf(Form->Close.get())) << "the focus stays on the close button";
        EXPECT_TRUE(fs::exists(DataStorage::OptionsPath));
        EXPECT_EQ(Holding(TakeTexts(), Form->Tabs->Description()), 0) << "the closed form focuses nothing";
    }
}

// [SECTION] What the form opens

TEST_F(OptionsFormTest, TheButtonsOpenTheirMenusAndScreens) {
    StartWith();
    Open();
    // Each button, paired with a check of the screen it should open. The language menu must not be
    // in its first-run form.
    const std::vector<std::pair<std::shared_ptr<wembric::ButtonControl>, std::function<bool()>>> cases = {
        {Form->SelectLanguage,
         [this] {
             auto menu = Top<LanguageSelectMenuClass>();
             return menu && !menu->FirstRun;
         }},
        {Form->LearnSounds, [this] { return Top<LearnSoundsMenu>() != nullptr; }},
        {Form->ChangeBallLoopSound, [this] { return Top<BallLoopSelectionMenu>() != nullptr; }},
        {Form->CheckForUpdates, [this] { return Top<CheckUpdatesScreen>() != nullptr; }},
    };
    for (const auto& [button, opened] : cases) {
        SCOPED_TRACE(button->Name);
        Reach(button);
        Tap(WbKeys::RETURN);
        EXPECT_TRUE(opened());
        // The update check runs as a task; it is awaited before its screen is popped, so nothing
        // is left running afterwards.
        if (auto check = Top<CheckUpdatesScreen>()) check->CheckTask.Wait();
        Screens().Pop();
        ASSERT_EQ(Top<OptionsForm>(), Form);
    }
}

// Choosing Russian in the language menu and returning to the form relabels the close button, the
// page, the list items and the language button from the new language pack. The close label must
// differ from the English one, which shows that the texts really changed.
TEST_F(OptionsFormTest, AnotherLanguageRelabelsTheFormWhenItIsBackOnTop) {
    StartWith();
    Open();
    Reach(Form->SelectLanguage);
    Tap(WbKeys::RETURN);
    auto menu = Top<LanguageSelectMenuClass>();
    ASSERT_NE(menu, nullptr);
    while (menu->CurrentItem()->Text != "russian") Tap(WbKeys::DOWN);
    Tap(WbKeys::RETURN);
    ASSERT_EQ(Top<OptionsForm>(), Form);
    std::string close = wembric::LanguagePack::GetString("OptionsScreenCloseButton");
    EXPECT_NE(close, EnglishText("OptionsScreenCloseButton"));
    EXPECT_EQ(Form->Close->Text(), close);
    EXPECT_EQ(Form->GeneralPage->Text, wembric::LanguagePack::GetString("OptionsScreenCatigoriesGeneral"));
    EXPECT_EQ(Form->ModeChange->Items[0].ToString(),
              wembric::LanguagePack::GetString("OptionsScreenSoundPanRepresentationModeNormal"));
    EXPECT_EQ(Form->NotationList->Items[0].ToString(), wembric::LanguagePack::GetString("NumberNotationsEmpty"));
    EXPECT_EQ(Form->SelectLanguage->Text(), wembric::LanguagePack::GetString("OptionsScreenChangeLanguageButton"));
}

// The configurator edits the game's own key map with hints shown. Escape returns to the form and
// writes the key configuration file.
TEST_F(OptionsFormTest, TheKeyConfiguratorEditsTheGamesKeysAndItsClosingStoresThem) {
    StartWith();
    Open();
    Reach(Form->ConfigureKeys);
    Tap(WbKeys::RETURN);
    auto configurator = Top<wembric::KeyMapConfiguratorForm>();
    ASSERT_NE(configurator, nullptr);
    EXPECT_EQ(configurator->KeyMap, DataStorage::KeyMaps);
    EXPECT_TRUE(configurator->ShowHints);
    fs::remove(DataStorage::KeyConfigPath);
    Tap(WbKeys::ESCAPE);
    EXPECT_EQ(Top<OptionsForm>(), Form);
    EXPECT_TRUE(fs::exists(DataStorage::KeyConfigPath));
}

// [SECTION] Resets

TEST_F(OptionsFormTest, TheWipeOfTheSavedGameAsksFirst) {
    // With 500 coins saved, answering no keeps them. Answering yes zeroes them both in memory and
    // in the file, as the reload shows, and the form stays on top.
    StartWith();
    DataStorage::LoadGameData();
    DataStorage::GameData->Coins = 500;
    DataStorage::SaveGameData();
    Open();
    Reach(Form->WipeSave);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(SpokenCount(TakeTexts(), "OptionsScreenWipeSaveConfirmationQuestion"), 1);
    Answer(false);
    EXPECT_EQ(Top<OptionsForm>(), Form);
    EXPECT_EQ(DataStorage::GameData->Coins, 500);

    Tap(WbKeys::RETURN);
    Answer(true);
    EXPECT_EQ(Top<OptionsForm>(), Form);
    EXPECT_EQ(DataStorage::GameData->Coins, 0);
    DataStorage::GameData.reset();
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 0);
}

// When there is no options file, yes to the reset neither restarts nor creates a file, and the
// form stays on top.
TEST_F(OptionsFormTest, TheOptionsResetWithoutAnOptionsFileChangesNothing) {
    StartWith();
    Open();
    fs::remove(DataStorage::OptionsPath);
    Reach(Form->ResetOptions);
    Tap(WbKeys::RETURN);
    Answer(true);
    EXPECT_EQ(Top<OptionsForm>(), Form);
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
}

// Tab and Return answer yes. The death test runs in a child process that must end with code 0; the
// deleted options file and the restart it caused are then checked from the parent.
TEST_F(OptionsFormTest, TheOptionsResetDeletesTheOptionsAndRestarts) {
    WriteRestartMarkerProgram();
    StartWith();
    Open();
    Reach(Form->ResetOptions);
    Tap(WbKeys::RETURN);
    Tap(WbKeys::TAB);
    EXPECT_EXIT(Tap(WbKeys::RETURN), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
    EXPECT_TRUE(Restarted());
}

// A restart that fails at any step (here: the program file is gone, so no new process can start;
// or the game data cannot be saved before it) leaves the options file as it was, the game goes on
// holding its single-instance lock and its saved game untouched, and the failure is written to the
// error log and told to the player.
void OptionsFormTest::ResetOptionsAndExpectTheRestartToFail() {
    // Requires an options file and remembers its bytes, so it can check that the file is unchanged
    // after the failed restart.
    ASSERT_TRUE(fs::exists(DataStorage::OptionsPath));
    std::string options = ReadFile(DataStorage::OptionsPath);
    Open();
    Reach(Form->ResetOptions);
    Tap(WbKeys::RETURN);
    Tap(WbKeys::TAB);
    // Earlier speech is dropped, so only what follows the yes is searched for the failure message.
    TakeTexts();
    Tap(WbKeys::RETURN);
    ASSERT_TRUE(fs::exists(DataStorage::OptionsPath)) << "the options were lost";
    EXPECT_EQ(ReadFile(DataStorage::OptionsPath), options);
    EXPECT_TRUE(Holding(TakeTexts(), EnglishText("RestartFailed")));
    ASSERT_TRUE(fs::is_directory(MainClass::ErrorLogFolder));
    EXPECT_FALSE(fs::is_empty(MainClass::ErrorLogFolder)) << "no error log";
    // Taking the single-instance lock again must fail, which shows that this process still holds
    // it.
    EXPECT_THROW(wembric::GameInstance(settings::InstanceName), wembric::GameInstanceIsAlreadyRunningException)
        << "the lock was not taken again";
    EXPECT_FALSE(fs::exists(Folder / "restarted"));
}

// Without the program file, no new process can start.
TEST_F(OptionsFormTest, AFailedRestartKeepsTheOptionsLogsTheFailureAndTellsThePlayer) {
    StartWith();
    fs::remove(Folder / "Vantorel");
    ResetOptionsAndExpectTheRestartToFail();
}

// A directory holding a file stands where the game data goes, so saving before the restart fails.
// The directory survives, and is removed at the end so later tests find the path free.
TEST_F(OptionsFormTest, ARestartWhoseSaveFailsKeepsTheOptionsLogsTheFailureAndTellsThePlayer) {
    WriteRestartMarkerProgram();
    StartWith();
    DataStorage::LoadGameData();
    // A folder in the saved game's place: its replacement cannot be renamed over it.
    fs::remove(DataStorage::GameDataPath);
    fs::create_directories(fs::path(DataStorage::GameDataPath) / "kept");
    ResetOptionsAndExpectTheRestartToFail();
    EXPECT_TRUE(fs::is_directory(fs::path(DataStorage::GameDataPath) / "kept"));
    fs::remove_all(DataStorage::GameDataPath);
}

// What the player did since the game data was last written (a reward claimed, play time) is
// saved before the restart, and the new process reads it.
TEST_F(OptionsFormTest, TheOptionsResetKeepsTheProgressMadeSinceTheLastSave) {
    WriteRestartMarkerProgram();
    WriteSound("Menu/StatReward.ogg");
    StartWith();
    DataStorage::LoadGameData();
    GameDataStorage& data = *DataStorage::GameData;
    data.Stats.BallCeilHits.Value = 5;
    data.Stats.TotalTime.Value = 1000;
    DataStorage::SaveGameData();
    ASSERT_TRUE(StatItemRules::ClaimReward(data.Stats.BallCeilHits));
    data.Stats.TotalTime.Value = 61000;
    Open();
    Reach(Form->ResetOptions);
    Tap(WbKeys::RETURN);
    Tap(WbKeys::TAB);
    EXPECT_EXIT(Tap(WbKeys::RETURN), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(Restarted());

    DataStorage::GameData.reset();
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Stats.BallCeilHits.RewardLevel, 1);
    EXPECT_EQ(DataStorage::GameData->AchievementPoints, 1);
    EXPECT_GE(DataStorage::GameData->Stats.TotalTime.Value, 61000) << "frames since the claim add to it";
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath)) << "the options are not written back";
}

// The default key file is read, then changed by an extra block. No keeps the block. Yes removes it
// and writes a key file identical to the defaults at once, while the form is still open.
TEST_F(OptionsFormTest, TheKeyResetWritesTheDefaultKeysAtOnce) {
    StartWith();
    std::string defaults = ReadFile(DataStorage::KeyConfigPath);
    DataStorage::KeyMaps->AddBlock("Extra");
    DataStorage::SaveKeyConfig();
    ASSERT_NE(ReadFile(DataStorage::KeyConfigPath), defaults);
    Open();
    Reach(Form->ResetKeyConfig);
    Tap(WbKeys::RETURN);
    EXPECT_EQ(SpokenCount(TakeTexts(), "OptionsScreenResetKeyConfigurationToDefaultConfirmationQuestion"), 1);
    Answer(false);
    EXPECT_NE(DataStorage::KeyMaps->FindBlock("Extra"), nullptr);
    Tap(WbKeys::RETURN);
    Answer(true);
    EXPECT_EQ(DataStorage::KeyMaps->FindBlock("Extra"), nullptr);
    EXPECT_EQ(ReadFile(DataStorage::KeyConfigPath), defaults);
}

}  // namespace
}  // namespace vantorel::testing
