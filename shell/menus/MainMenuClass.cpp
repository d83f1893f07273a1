/*
 * Builds six items through a small helper that binds each item to a member handler. Most handlers
 * push a form onto the screen stack. The recordings handler first makes sure the folder exists and
 * pauses the music. It then pushes the recording selection menu with callbacks that log failures,
 * play a click and unpause the music when that menu closes. The item texts are filled from the
 * language pack at construction and again on every activation.
 */
#include "shell/menus/MainMenuClass.h"

#include <exception>

#include "entities/recording/RecordingSelectionMenu.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "shell/forms/GameModeSelectionForm.h"
#include "shell/forms/OptionsForm.h"
#include "shell/forms/ProfileForm.h"
#include "shell/MainClass.h"
#include "shell/forms/StoreForm.h"
#include "shell/screens/ExitScreenClass.h"

namespace vantorel {

namespace {

using wembric::LanguagePack;

// Pauses or unpauses the music where it is.
void SetMusicPaused(bool paused) {
    // Sets both the Sound's own Paused flag and its channel in the sound system, so the two stay
    // in step.
    wembric::Sound& music = *Globals::Music();
    music.Paused = paused;
    music.System().SetPaused(music.Channel, paused);
}

}  // namespace

MainMenuClass::MainMenuClass() {
    Options = Globals::MenuOptions();
    // Adds an item with empty text and routes its Clicked event to the given member function;
    // RefreshTexts supplies the real text.
    auto add = [this](void (MainMenuClass::*handler)()) {
        auto item = AddItem("");
        item->Clicked.Subscribe([this, handler](wembric::MenuItem*) { (this->*handler)(); });
        return item;
    };
    StartGameItem = add(&MainMenuClass::startGameOnClicked);
    ProfileItem = add(&MainMenuClass::profileOnClicked);
    StoreItem = add(&MainMenuClass::storeOnClicked);
    OptionsItem = add(&MainMenuClass::optionsOnClicked);
    RecordingsItem = add(&MainMenuClass::recordingsOnClicked);
    ExitGameItem = add(&MainMenuClass::exitGameOnClicked);
    // Without this call the items would stay blank until the first activation.
    RefreshTexts();
}

std::string MainMenuClass::Title() const { return GameUtils::GetTitleText("MainMenuTitle"); }

void MainMenuClass::OnActivated(bool pushed) {
    RefreshTexts();
    MenuScreen::OnActivated(pushed);
}

void MainMenuClass::RefreshTexts() {
    StartGameItem->Text = LanguagePack::GetString("MainMenuStartGame");
    ProfileItem->Text = LanguagePack::GetString("MainMenuProfile");
    StoreItem->Text = LanguagePack::GetString("MainMenuStore");
    OptionsItem->Text = LanguagePack::GetString("MainMenuOptions");
    RecordingsItem->Text = LanguagePack::GetString("MainMenuRecordings");
    ExitGameItem->Text = LanguagePack::GetString("MainMenuExitGame");
}

void MainMenuClass::startGameOnClicked() { Stack->Push(std::make_shared<GameModeSelectionForm>()); }

void MainMenuClass::profileOnClicked() { Stack->Push(std::make_shared<ProfileForm>()); }

void MainMenuClass::storeOnClicked() { Stack->Push(std::make_shared<StoreForm>()); }

void MainMenuClass::optionsOnClicked() { Stack->Push(std::make_shared<OptionsForm>(true)); }

void MainMenuClass::recordingsOnClicked() {
    // The folder is created first, so the recordings menu always has a directory to list.
    DataStorage::CreateRecordingsDirectory();
    // This pause is undone only through menuCloseCallback, when the recordings menu closes.
    SetMusicPaused(true);
    // Receives the folder, the extension, the hint option and this menu's options. Failures are
    // written to a file by MainClass::ExceptionIntoFile. The last two callbacks capture this menu,
    // which stays beneath the recordings menu on the stack.
    Stack->Push(std::make_shared<wembric::RecordingSelectionMenu>(
        RecordingsDirectory, RecordingsExtension, DataStorage::Options->DesplayTitleHints, Options,
        [](std::exception_ptr failure) { MainClass::ExceptionIntoFile(failure); }, [this] { playClickSound(); },
        [this] { menuCloseCallback(); }));
}

void MainMenuClass::exitGameOnClicked() { Stack->Push(std::make_shared<ExitScreenClass>()); }

void MainMenuClass::playClickSound() { Sounds->Play("Menu/Enter.ogg", false, 0, 100, 100, 0); }

void MainMenuClass::menuCloseCallback() { SetMusicPaused(false); }

}  // namespace vantorel
