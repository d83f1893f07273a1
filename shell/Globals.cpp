/*
 * Builds the shell's shared sound managers, music and menu options together, lazily, in one bundle
 * the first time any Globals getter is called. At that moment it also registers parts of the
 * bundle with ShellLink. The world and object managers take the pan mode stored in the options at
 * creation, or a default OptionsStorage's when no options are loaded yet. ResetForTests clears the
 * link, the bundle, the form theme and the game pointer, so the next getter builds and registers a
 * fresh bundle.
 */
#include "shell/Globals.h"

#include "framework/forms/AudioFormTheme.h"
#include "framework/menus/MenuScreenOptions.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "game/stats/ShellLink.h"
#include "game/storage/DataStorage.h"
#include "shell/Game1.h"
#include "shell/GameUtils.h"

namespace vantorel {

using wembric::MenuScreenOptions;
using wembric::Sound;
using wembric::SoundManager;

namespace {

// One bundle holds every shared object, so creating it or dropping it acts on all of them at once.
struct SharedObjects {
    std::shared_ptr<SoundManager> MenuSounds;
    std::shared_ptr<SoundManager> InterfaceSounds;
    std::shared_ptr<SoundManager> WorldSounds;
    std::shared_ptr<SoundManager> ObjectSounds;
    std::shared_ptr<Sound> Music;
    std::shared_ptr<MenuScreenOptions> MenuOptions;
    std::shared_ptr<MenuScreenOptions> StoreInfoMenuOptions;
    std::shared_ptr<MenuScreenOptions> ResultMenuOptions;
};

// Starts empty; Objects fills it on first use and ResetForTests empties it again.
std::unique_ptr<SharedObjects>& Holder() {
    static std::unique_ptr<SharedObjects> objects;
    return objects;
}

// Read only when the managers are made; later changes to the options do not reach the managers
// through this.
Sound::PanMode StoredPanMode() {
    return DataStorage::Options ? DataStorage::Options->PanMode : OptionsStorage().PanMode;
}

std::unique_ptr<SharedObjects> CreateObjects() {
    auto objects = std::make_unique<SharedObjects>();
    // Menu and interface sounds always use Normal panning; only the world and object managers
    // follow the stored mode.
    objects->MenuSounds = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    objects->InterfaceSounds = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    objects->WorldSounds = std::make_shared<SoundManager>(300, StoredPanMode());
    objects->ObjectSounds = std::make_shared<SoundManager>(300, StoredPanMode());
    objects->Music = std::make_shared<Sound>();

    objects->MenuOptions = std::make_shared<MenuScreenOptions>();
    objects->MenuOptions->MoveSound = "Menu/Click.ogg";
    objects->MenuOptions->ActivateSound = "Menu/Enter.ogg";
    objects->MenuOptions->EdgeSound = "Menu/Edge.ogg";
    objects->MenuOptions->ResetPositionOnClose = true;
    objects->MenuOptions->SpeakCurrentItemOnOpen = true;

    objects->StoreInfoMenuOptions = std::make_shared<MenuScreenOptions>();
    objects->StoreInfoMenuOptions->OpenSound = "Menu/StoreInfoOpen.ogg";
    objects->StoreInfoMenuOptions->CloseSound = "Menu/StoreInfoClose.ogg";
    objects->StoreInfoMenuOptions->MoveSound = "Menu/StoreInfoClick.ogg";
    objects->StoreInfoMenuOptions->EdgeSound = "Menu/StoreInfoEdge.ogg";
    objects->StoreInfoMenuOptions->SpeakCurrentItemOnOpen = true;

    // Reuses the store-info click and edge sounds but sets no open or close sound.
    objects->ResultMenuOptions = std::make_shared<MenuScreenOptions>();
    objects->ResultMenuOptions->MoveSound = "Menu/StoreInfoClick.ogg";
    objects->ResultMenuOptions->EdgeSound = "Menu/StoreInfoEdge.ogg";
    objects->ResultMenuOptions->SpeakCurrentItemOnOpen = true;
    return objects;
}

const SharedObjects& Objects() {
    auto& objects = Holder();
    // ShellLink is set only when the bundle is created, with the menu and world sound managers,
    // the store-info options, the text helpers and two callbacks. The callbacks read the form
    // theme and the game's screens each time they are called.
    if (!objects) {
        objects = CreateObjects();
        ShellLink::Set({objects->MenuSounds, objects->WorldSounds, objects->StoreInfoMenuOptions,
                        &GameUtils::GetTimeText, &GameUtils::GetTitleText, [] { return Globals::FormTheme; },
                        []() -> wembric::ScreenStack* { return Globals::Game ? &Globals::Game->Screens : nullptr; }});
    }
    return *objects;
}

}  // namespace

const std::shared_ptr<SoundManager>& Globals::MenuSounds() { return Objects().MenuSounds; }

const std::shared_ptr<SoundManager>& Globals::InterfaceSounds() { return Objects().InterfaceSounds; }

const std::shared_ptr<SoundManager>& Globals::WorldSounds() { return Objects().WorldSounds; }

const std::shared_ptr<SoundManager>& Globals::ObjectSounds() { return Objects().ObjectSounds; }

const std::shared_ptr<Sound>& Globals::Music() { return Objects().Music; }

const std::shared_ptr<MenuScreenOptions>& Globals::MenuOptions() { return Objects().MenuOptions; }

const std::shared_ptr<MenuScreenOptions>& Globals::StoreInfoMenuOptions() { return Objects().StoreInfoMenuOptions; }

const std::shared_ptr<MenuScreenOptions>& Globals::ResultMenuOptions() { return Objects().ResultMenuOptions; }

void Globals::ResetForTests() {
    // The link is cleared first so it stops handing out the old bundle's objects; the next getter
    // rebuilds the bundle and sets the link again.
    ShellLink::Clear();
    Holder().reset();
    FormTheme.reset();
    Game = nullptr;
}

}  // namespace vantorel
