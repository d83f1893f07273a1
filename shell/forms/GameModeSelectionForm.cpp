/*
 * Sets up the form shown before a game. The constructor builds a two-mode list, a record checkbox
 * and two buttons, and RefreshTexts labels them. startClicked makes the chosen mode current,
 * starts a session screen and pushes it. When the form is later uncovered rather than pushed,
 * OnActivated pops it. The record option is written only if the checkbox changed it, on start or
 * on back.
 */
#include "shell/forms/GameModeSelectionForm.h"

#include "framework/core/Game.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/CheckboxControl.h"
#include "framework/forms/ListControl.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/session/GameScreenClass.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

namespace {

using wembric::AudioFormControl;
using wembric::LanguagePack;

}  // namespace

GameModeSelectionForm::GameModeSelectionForm() {
    Theme = Globals::FormTheme;
    // The item order must match NormalModeIndex and PracticeModeIndex: normal is index 0 and
    // practice is index 1.
    Modes = std::make_shared<wembric::ListControl>();
    Modes->Name = "GameModeSelectionModes";
    Modes->UseDefaultTheme = false;
    Modes->SpeakPosition = false;
    Modes->Items = {LanguagePack::GetString("ModeSelectionFormNormalMode"),
                    LanguagePack::GetString("ModeSelectionFormPracticeMode")};
    Modes->Clicked.Subscribe([this](AudioFormControl*) { modesClicked(); });
    RecordGame = std::make_shared<wembric::CheckboxControl>();
    RecordGame->Name = "GameModeSelectionRecordGame";
    // The stored option is copied in before the handler is subscribed, so this first state writes
    // nothing and leaves OptionsChanged false.
    RecordGame->Checked = DataStorage::Options->RecordGame;
    RecordGame->CheckedChanged.Subscribe(
        [this](AudioFormControl*, const wembric::CheckboxControl::CheckedChangedEventArgs& args) {
            recordGameCheckChanged(args.Checked);
        });
    Start = std::make_shared<wembric::ButtonControl>();
    Start->Name = "GameModeSelectionStart";
    Start->Clicked.Subscribe([this](AudioFormControl*) { startClicked(); });
    Back = std::make_shared<wembric::ButtonControl>();
    Back->Name = "GameModeSelectionBack";
    Back->Clicked.Subscribe([this](AudioFormControl*) { backClicked(); });
    Controls.Add(Modes);
    Controls.Add(RecordGame);
    Controls.Add(Start);
    Controls.Add(Back);
    // Escape clicks Back, which saves a changed option and then closes the form.
    CancelControl = Back;
    RefreshTexts();
}

std::string GameModeSelectionForm::Title() const { return GameUtils::GetTitleText("ModeSelectionFormTitle"); }

void GameModeSelectionForm::OnActivated(bool pushed) {
    // A pushed form speaks as usual. Any other activation means a screen above it was popped, so
    // the form removes itself without the base speech.
    if (pushed) {
        AudioForm::OnActivated(pushed);
        return;
    }
    close();
}

void GameModeSelectionForm::RefreshTexts() {
    Modes->SetText(LanguagePack::GetString("ModeSelectionFormModes"));
    RecordGame->SetText(LanguagePack::GetString("ModeSelectionFormRecord"));
    Start->SetText(LanguagePack::GetString("ModeSelectionFormStart"));
    Back->SetText(LanguagePack::GetString("ModeSelectionFormBack"));
}

void GameModeSelectionForm::modesClicked() { ClickControl(Start); }

void GameModeSelectionForm::recordGameCheckChanged(bool checked) {
    DataStorage::Options->RecordGame = checked;
    OptionsChanged = true;
}

void GameModeSelectionForm::startClicked() {
    // Any index other than PracticeModeIndex picks normal mode. GameMode::Current is set before
    // the session is built and started.
    GameMode::Current = Modes->SelectedIndex == PracticeModeIndex ? &GameMode::Practice : &GameMode::Normal;
    auto session = std::make_shared<GameScreenClass>();
    session->startGame();
    // The options are saved here because, once the session ends, the form closes itself through
    // close(), which saves nothing.
    if (OptionsChanged) DataStorage::SaveOptions();
    Globals::Game->Screens.Push(session);
}

void GameModeSelectionForm::backClicked() {
    if (OptionsChanged) DataStorage::SaveOptions();
    close();
}

void GameModeSelectionForm::close() {
    // The form pops only when it is the top screen. If it was never pushed, or another screen
    // covers it, nothing happens.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace vantorel
