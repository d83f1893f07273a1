/*
 * Builds and runs the options form. The constructor creates five tab pages with empty titles and
 * fills each through a Build step. Every Make helper records its control's label key in labels_,
 * so RefreshTexts can set all texts at the end of construction and again on each activation. Plain
 * checkboxes write straight into the stored options; sliders, lists and a few checkboxes use
 * handlers that also change the running sound or speech. Options are written in OnClosed. The
 * three main-menu resets run only after a yes in a message box, and the options reset goes through
 * a restart.
 */
#include "shell/forms/OptionsForm.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "entities/configurator/KeyMapConfiguratorForm.h"
#include "entities/dialogs/MessageBox.h"
#include "entities/notation/NumberNotation.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/CheckboxControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/SliderControl.h"
#include "framework/forms/TabControl.h"
#include "framework/input/Keyboard.h"
#include "framework/platform/AtomicFile.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/MainClass.h"
#include "shell/menus/BallLoopSelectionMenu.h"
#include "shell/menus/LanguageSelectMenuClass.h"
#include "shell/menus/LearnSoundsMenu.h"
#include "shell/screens/CheckUpdatesScreen.h"

namespace vantorel {

using wembric::AudioFormControl;
using wembric::ButtonControl;
using wembric::CheckboxControl;
using wembric::Keyboard;
using wembric::LanguagePack;
using wembric::ListControl;
using wembric::SliderControl;
using wembric::WbKeys;

namespace {

// Item texts of the stereo mode list, in index order. Index 0 is normal panning and index 1 is the
// custom formula, as modeChangeOnIndexChanged maps them.
constexpr const char* ModeKeys[] = {"OptionsScreenSoundPanRepresentationModeNormal",
                                    "OptionsScreenSoundPanRepresentationModeNarrowedCenter"};
// Page step of both volume sliders, in the same units as their 0 to MaximumVolume range.
constexpr double VolumePageStep = 5;

// Reads DataStorage::Options on every call, so handlers stored in controls reach whatever options
// object is current, not one taken when the form was built.
OptionsStorage& Options() { return *DataStorage::Options; }

}  // namespace

OptionsForm::OptionsForm(bool fromMainMenu) : FromMainMenu(fromMainMenu) {
    Theme = Globals::FormTheme;
    Tabs = std::make_shared<wembric::TabControl>();
    // Page titles stay empty until RefreshTexts, which the constructor runs last; the AddPage
    // order is the page order.
    GeneralPage = Tabs->AddPage("");
    SoundPage = Tabs->AddPage("");
    BehaviourPage = Tabs->AddPage("");
    RecordingPage = Tabs->AddPage("");
    KeysPage = Tabs->AddPage("");
    BuildGeneralPage();
    BuildSoundPage();
    BuildBehaviourPage();
    BuildRecordingPage();
    BuildKeysPage();
    // Close is also the CancelControl, so Escape pops the form and OnClosed then writes the
    // options.
    Close = MakeButton("OptionsClose", "OptionsScreenCloseButton", &OptionsForm::closeOnClick);
    CancelControl = Close;
    Controls.Add(Tabs);
    Controls.Add(Close);
    RefreshTexts();
}

// [SECTION] Building

void OptionsForm::BuildGeneralPage() {
    SelectLanguage =
        MakeButton("OptionsSelectLanguage", "OptionsScreenChangeLanguageButton", &OptionsForm::selectLanguageOnClicked);
    LearnSounds = MakeButton("OptionsLearnSounds", "OptionsScreenLearnSounds", &OptionsForm::learnSoundsOnClicked);
    // The list forwards each index change to the stored options' notation callback. Its items are
    // added later, by RefreshTexts.
    NotationList = wembric::NumberNotation::GetNotationChangingListControl(
        "", true, [](int index) { Options().NumberNotationIndexChangingCallback(index); });
    labels_.push_back({NotationList, "OptionsScreenNumberNotationSelector"});
    DisplayTitleHints =
        MakeCheckbox("OptionsDisplayTitleHints", "OptionsScreenDisplayTitleHints", &OptionsStorage::DesplayTitleHints);
    // Built by hand rather than with MakeCheckbox because its handler also switches the live
    // speech output.
    PrefereSapi = std::make_shared<CheckboxControl>();
    PrefereSapi->Name = "OptionsPrefereSapi";
    PrefereSapi->Checked = Options().PrefereSapi;
    PrefereSapi->CheckedChanged.Subscribe(
        [this](AudioFormControl*, const CheckboxControl::CheckedChangedEventArgs& changed) {
            prefereSapiOnCheckChanged(changed.Checked);
        });
    labels_.push_back({PrefereSapi, "OptionsScreenPrefereSapi"});
    CheckForUpdatesOnStartup = MakeCheckbox("OptionsCheckForUpdatesOnStartup", "OptionsScreenCheckForUpdatesOnStartup",
                                            &OptionsStorage::CheckForUpdatesOnStartup);
    CheckForUpdates =
        MakeButton("OptionsCheckForUpdates", "OptionsScreenCheckForUpdates", &OptionsForm::checkForUpdatesOnClick);
    GeneralPage->AddControls({SelectLanguage, LearnSounds, NotationList, DisplayTitleHints});
    // The checkbox is made and labelled on every system but placed on the page only where
    // ShowsPrefereSapi is true.
    if (ShowsPrefereSapi) GeneralPage->AddControl(PrefereSapi);
    GeneralPage->AddControls({CheckForUpdatesOnStartup, CheckForUpdates});
    // From the pause menu, WipeSave and ResetOptions stay null. They never enter labels_, so
    // RefreshTexts needs no check for them.
    if (!FromMainMenu) return;
    WipeSave = MakeButton("OptionsWipeSave", "OptionsScreenWipeSave", &OptionsForm::wipeSaveOnClick);
    ResetOptions =
        MakeButton("OptionsResetOptions", "OptionsScreenResetOptionsToDefault", &OptionsForm::resetOptionsOnClick);
    GeneralPage->AddControls({WipeSave, ResetOptions});
}

void OptionsForm::BuildSoundPage() {
    GameVolume = MakeVolumeSlider("OptionsGameVolume", "OptionsScreenGameVolumeSlider", Options().GameVolume,
                                  &OptionsForm::gameVolumeOnValueChanged);
    MusicVolume = MakeVolumeSlider("OptionsMusicVolume", "OptionsScreenMusicVolumeSlider", Options().MusicVolume,
                                   &OptionsForm::musicVolumeOnValueChanged);
    AllowOverMaxVolume = std::make_shared<CheckboxControl>();
    AllowOverMaxVolume->Name = "OptionsAllowOverMaxVolume";
    // Only a stored maximum exactly equal to OverMaximumVolume shows checked; any other value
    // shows unchecked.
    AllowOverMaxVolume->Checked = Options().MaximumVolume == OverMaximumVolume;
    AllowOverMaxVolume->CheckedChanged.Subscribe(
        [this](AudioFormControl*, const CheckboxControl::CheckedChangedEventArgs& changed) {
            allowOverMaxVolumeOnCheckChanged(changed.Checked);
        });
    labels_.push_back({AllowOverMaxVolume, "OptionsScreenAllowOverMaxVolume"});
    ChangeBallLoopSound = MakeButton("OptionsChangeBallLoopSound", "OptionsScreenChangeBallLoopSoundButton",
                                     &OptionsForm::changeBallLoopSoundOnClicked);
    ModeChange = std::make_shared<ListControl>();
    ModeChange->Name = "OptionsModeChange";
    // The selection is set before any handler is subscribed, so it stores nothing. The items it
    // refers to are only added by RefreshTexts.
    ModeChange->SelectedIndex = Options().PanMode == wembric::Sound::PanMode::Normal ? 0 : 1;
    ModeChange->IndexChanged.Subscribe([this](AudioFormControl*, const ListControl::IndexChangedEventArgs& changed) {
        modeChangeOnIndexChanged(changed.SelectedIndex);
    });
    labels_.push_back({ModeChange, "OptionsScreenSoundPanRepresentationMode"});
    SoundPage->AddControls({GameVolume, MusicVolume, AllowOverMaxVolume, ChangeBallLoopSound, ModeChange});
}

void OptionsForm::BuildBehaviourPage() {
    AllowPlayObjectNotify = MakeCheckbox("OptionsAllowPlayObjectNotify", "OptionsScreenAllowPlayObjectNotifySounds",
                                         &OptionsStorage::AllowPlayObjectNotifySounds);
    PlayBatHitSuccessSound = MakeCheckbox("OptionsPlayBatHitSuccessSound", "OptionsScreenBatHitSuccessSound",
                                          &OptionsStorage::PlayBatHitSuccessSound);
    SaveCharacterView = MakeCheckbox("OptionsSaveCharacterView", "OptionsScreenSaveCharacterViewState",
                                     &OptionsStorage::SaveCharacterView);
    ShowResultMenu =
        MakeCheckbox("OptionsShowResultMenu", "OptionsScreenShowResultMenu", &OptionsStorage::ShowResultMenu);
    ShowRewardAvailableDialog =
        MakeCheckbox("OptionsShowRewardAvailableDialog", "OptionsScreenShowRewardAvailableDialog",
                     &OptionsStorage::ShowRewardAvailableDialog);
    PauseWhenWindowLostFocus =
        MakeCheckbox("OptionsPauseWhenWindowLostFocus", "OptionsScreenPauseGameWhenWindowLostsFocus",
                     &OptionsStorage::PauseWhenWindowLostFocus);
    ShowUpdateCheckErrorOnStartup =
        MakeCheckbox("OptionsShowUpdateCheckErrorOnStartup", "OptionsScreenShowUpdateCheckErrorOnStartup",
                     &OptionsStorage::ShowUpdateCheckErrorOnStartup);
    BehaviourPage->AddControls({AllowPlayObjectNotify, PlayBatHitSuccessSound, SaveCharacterView, ShowResultMenu,
                                ShowRewardAvailableDialog, PauseWhenWindowLostFocus, ShowUpdateCheckErrorOnStartup});
}

void OptionsForm::BuildRecordingPage() {
    AutosaveRecording =
        MakeCheckbox("OptionsAutosaveRecording", "OptionsScreenAutosaveRecording", &OptionsStorage::AutosaveRecording);
    RecordingCancellation = MakeCheckbox("OptionsRecordingCancilation", "OptionsScreenRecordingCancellation",
                                         &OptionsStorage::RecordingCancellation);
    RecordingPage->AddControls({AutosaveRecording, RecordingCancellation});
}

void OptionsForm::BuildKeysPage() {
    ConfigureKeys =
        MakeButton("OptionsConfigureKeys", "OptionsScreenConfigureKeysButton", &OptionsForm::configureKeysOnClick);
    KeysPage->AddControl(ConfigureKeys);
    // As on the general page, the reset exists only from the main menu, so ResetKeyConfig is null
    // otherwise.
    if (!FromMainMenu) return;
    ResetKeyConfig = MakeButton("OptionsResetKeyConfig", "OptionsScreenResetKeyConfigurationToDefault",
                                &OptionsForm::resetKeyConfigOnClick);
    KeysPage->AddControl(ResetKeyConfig);
}

std::shared_ptr<ButtonControl> OptionsForm::MakeButton(const std::string& name, const std::string& textKey,
                                                       void (OptionsForm::*handler)()) {
    auto button = std::make_shared<ButtonControl>();
    button->Name = name;
    // The lambda captures this, so the button calls the member handler on this form with no
    // arguments on every click.
    button->Clicked.Subscribe([this, handler](AudioFormControl*) { (this->*handler)(); });
    labels_.push_back({button, textKey});
    return button;
}

std::shared_ptr<CheckboxControl> OptionsForm::MakeCheckbox(const std::string& name, const std::string& textKey,
                                                           bool OptionsStorage::*option) {
    auto checkbox = std::make_shared<CheckboxControl>();
    checkbox->Name = name;
    // The current option value is copied in before subscribing, so building the form changes no
    // option.
    checkbox->Checked = Options().*option;
    checkbox->CheckedChanged.Subscribe(
        [option](AudioFormControl*, const CheckboxControl::CheckedChangedEventArgs& changed) {
            Options().*option = changed.Checked;
        });
    labels_.push_back({checkbox, textKey});
    return checkbox;
}

std::shared_ptr<SliderControl> OptionsForm::MakeVolumeSlider(const std::string& name, const std::string& textKey,
                                                             float value, void (OptionsForm::*handler)(double)) {
    auto slider = std::make_shared<SliderControl>();
    slider->Name = name;
    slider->SetMinimum(0);
    // The range runs from 0 to the stored MaximumVolume. With the over-maximum option on, a stored
    // 150 fits a 0 to 200 slider.
    slider->SetMaximum(Options().MaximumVolume);
    slider->SetStep(1);
    slider->PageStep = VolumePageStep;
    slider->ShowPercent = true;
    // Set before the handler is subscribed and before the form holds the slider: silent, no store.
    slider->SetValue(value);
    slider->ValueChanged.Subscribe(
        [this, handler](AudioFormControl*, const SliderControl::ValueChangedEventArgs& changed) {
            (this->*handler)(changed.NewValue);
        });
    labels_.push_back({slider, textKey});
    return slider;
}

// [SECTION] Form behaviour

std::string OptionsForm::Title() const { return GameUtils::GetTitleText("OptionsScreenTitle"); }

void OptionsForm::OnActivated(bool pushed) {
    // Texts are refreshed before the base class speaks, so a language changed in a menu pushed
    // from here is heard at once.
    RefreshTexts();
    AudioForm::OnActivated(pushed);
}

void OptionsForm::Update(float ms) {
    bool activation = Keyboard::IsKeyPressed(WbKeys::RETURN) || Keyboard::IsKeyPressed(WbKeys::SPACE) ||
                      Keyboard::IsKeyPressed(WbKeys::KP_ENTER);
    auto focused = FocusedControl();
    // Returning skips AudioForm::Update for the whole frame, so when one of these three keys is
    // pressed on either list, no other key is handled that frame.
    if (activation && focused != nullptr && (focused == ModeChange || focused == NotationList)) return;
    AudioForm::Update(ms);
}

void OptionsForm::OnClosed(bool closed) {
    AudioForm::OnClosed(closed);
    // Runs each time the form leaves the stack, so the options file is written even when nothing
    // changed.
    DataStorage::SaveOptions();
}

void OptionsForm::RefreshTexts() {
    GeneralPage->Text = LanguagePack::GetString("OptionsScreenCatigoriesGeneral");
    SoundPage->Text = LanguagePack::GetString("OptionsScreenCatigoriesSound");
    BehaviourPage->Text = LanguagePack::GetString("OptionsScreenCatigoriesBehaviour");
    RecordingPage->Text = LanguagePack::GetString("OptionsScreenCatigoriesRecording");
    KeysPage->Text = LanguagePack::GetString("OptionsScreenCatigoriesKeyConfiguration");
    // Every control recorded in labels_, whether made by a Make helper or by hand, gets its text
    // from the key stored with it.
    for (const Label& label : labels_) label.Control->SetText(LanguagePack::GetString(label.TextKey));
    // Both lists are rebuilt so their items follow the language; their selected index is not
    // touched here.
    ModeChange->Items.clear();
    for (const char* key : ModeKeys) ModeChange->Items.emplace_back(LanguagePack::GetString(key));
    NotationList->Items.clear();
    for (const auto& entry : wembric::NumberNotation::GetNotationSelectionRepresentations(true)) {
        // Each notation item keeps the whole entry as its value and a copy of the entry's name as
        // its text.
        NotationList->Items.emplace_back(std::any(entry), [name = entry.Name] { return name; });
    }
}

// [SECTION] Handlers

void OptionsForm::musicVolumeOnValueChanged(double value) {
    Options().MusicVolume = static_cast<float>(value);
    wembric::Sound& music = *Globals::Music();
    // The option is stored even while the music is paused, but the volume is applied to the music
    // only when it is not paused.
    if (!music.Paused) music.SetVolume(static_cast<float>(value));
}

void OptionsForm::gameVolumeOnValueChanged(double value) {
    Options().GameVolume = static_cast<float>(value);
    // Only the menu and interface sound managers get the new volume here.
    Globals::MenuSounds()->SetVolume(static_cast<float>(value));
    Globals::InterfaceSounds()->SetVolume(static_cast<float>(value));
}

void OptionsForm::allowOverMaxVolumeOnCheckChanged(bool checked) {
    // Example: unchecking with game volume at 150 sets both maxima to 100 and moves that slider to
    // 100, which stores and applies 100. A slider already at 80 keeps 80.
    float maximum = checked ? OverMaximumVolume : NormalMaximumVolume;
    Options().MaximumVolume = maximum;
    for (const auto& slider : {GameVolume, MusicVolume}) {
        slider->SetMaximum(maximum);
        // Through the setter, so the slider sounds and its handler stores and applies the value.
        if (!checked && slider->Value() > NormalMaximumVolume) slider->SetValue(NormalMaximumVolume);
    }
}

void OptionsForm::selectLanguageOnClicked() { Stack->Push(std::make_shared<LanguageSelectMenuClass>(false)); }

void OptionsForm::learnSoundsOnClicked() { Stack->Push(std::make_shared<LearnSoundsMenu>()); }

void OptionsForm::changeBallLoopSoundOnClicked() { Stack->Push(std::make_shared<BallLoopSelectionMenu>()); }

void OptionsForm::modeChangeOnIndexChanged(int index) {
    // Index 0 means normal panning; any other index is taken as the custom formula.
    wembric::Sound::PanMode mode =
        index == 0 ? wembric::Sound::PanMode::Normal : wembric::Sound::PanMode::CustomFormula;
    Options().PanMode = mode;
    for (const auto& manager : {Globals::WorldSounds(), Globals::ObjectSounds()}) {
        // Only a manager whose mode differs from the chosen one is switched.
        if (manager->SoundPanMode() != mode) manager->SetSoundPanMode(mode);
    }
    Globals::ApplyPanMode(false);
}

void OptionsForm::prefereSapiOnCheckChanged(bool checked) {
    Options().PrefereSapi = checked;
    wembric::Speech::Output().SetPreferSapi(checked);
}

void OptionsForm::checkForUpdatesOnClick() { Stack->Push(std::make_shared<CheckUpdatesScreen>()); }

void OptionsForm::configureKeysOnClick() {
    // The configurator receives the theme, DataStorage::KeyMaps, two text keys, the title-hint
    // option and a callback that writes the key configuration.
    Stack->Push(std::make_shared<wembric::KeyMapConfiguratorForm>(Theme, DataStorage::KeyMaps, "KeyConfigurationBlock",
                                                                  "KeyConfigurationAction", Options().DesplayTitleHints,
                                                                  [] { DataStorage::SaveKeyConfig(); }));
}

void OptionsForm::Ask(const std::string& questionKey, void (OptionsForm::*action)()) {
    // No carries a null action, so it only closes the box. Yes calls the member action on this
    // form, which lies beneath the box on the stack.
    Stack->Push(std::make_shared<wembric::MessageBox>(
        Theme, LanguagePack::GetString(questionKey),
        wembric::MessageBox::Button{LanguagePack::GetString("YesOrNoScreenNo"), nullptr},
        std::vector<wembric::MessageBox::Button>{
            {LanguagePack::GetString("YesOrNoScreenYes"), [this, action] { (this->*action)(); }}}));
}

void OptionsForm::wipeSaveOnClick() { Ask("OptionsScreenWipeSaveConfirmationQuestion", &OptionsForm::wipeSave); }

void OptionsForm::wipeSave() {
    // The game data is replaced by a freshly built object and written at once.
    DataStorage::GameData = std::make_unique<GameDataStorage>();
    DataStorage::SaveGameData();
}

void OptionsForm::resetOptionsOnClick() {
    Ask("OptionsScreenResetOptionsToDefaultConfirmationQuestion", &OptionsForm::resetOptions);
}

void OptionsForm::resetOptions() {
    // With no options file there is nothing to reset, so no restart happens.
    if (!std::filesystem::exists(DataStorage::OptionsPath)) return;
    // The options go only once everything else of the restart is done; a new process that cannot
    // be started gets them back as they were.
    auto kept = std::make_shared<std::string>();
    MainClass::RestartGame({[kept] {
                                std::ifstream in(DataStorage::OptionsPath, std::ios::binary);
                                // Throwing here stops Apply before the file is removed, and
                                // RestartGame handles the throw as a failed step.
                                if (!in.is_open()) throw std::runtime_error("The options cannot be read");
                                *kept = {std::istreambuf_iterator<char>(in), {}};
                                std::filesystem::remove(DataStorage::OptionsPath);
                            },
                            [kept] { wembric::platform::AtomicFile::WriteAllText(DataStorage::OptionsPath, *kept); }});
}

void OptionsForm::resetKeyConfigOnClick() {
    Ask("OptionsScreenResetKeyConfigurationToDefaultConfirmationQuestion", &OptionsForm::resetKeyConfiguration);
}

void OptionsForm::resetKeyConfiguration() {
    // The default key configuration is built first and then written.
    DataStorage::CreateDefaultKeyConfig();
    DataStorage::SaveKeyConfig();
}

void OptionsForm::closeOnClick() { Stack->Pop(); }

}  // namespace vantorel
