/*
 * Creates on first request the shared sound managers, the music and the three menu option sets,
 * all together in one SharedObjects, and separately the point counter. The accessors return
 * references into those objects. ApplyPanMode reads the stored pan mode and sets the pan and
 * volume steps of the world and object managers. ResetForTests destroys both holders so the next
 * access builds them anew.
 */
#include "game/common/Globals.h"

#include "framework/forms/AudioFormTheme.h"
#include "framework/menus/MenuScreenOptions.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "game/points/GamePointCounter.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::MenuScreenOptions;
using wembric::Sound;
using wembric::SoundManager;

namespace {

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

// A function-local static, so ResetForTests can clear it and PointCounter can build it again.
std::unique_ptr<GamePointCounter>& PointCounterHolder() {
    static std::unique_ptr<GamePointCounter> counter;
    return counter;
}

std::unique_ptr<SharedObjects>& Holder() {
    static std::unique_ptr<SharedObjects> objects;
    return objects;
}

// A missing Options object falls back to the default pan mode.
Sound::PanMode StoredPanMode() {
    return DataStorage::Options ? DataStorage::Options->PanMode : OptionsStorage().PanMode;
}

std::unique_ptr<SharedObjects> CreateObjects() {
    auto objects = std::make_unique<SharedObjects>();
    // Menu and interface managers always use Normal panning; the world and object managers take
    // the pan mode stored when they are created.
    objects->MenuSounds = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    objects->InterfaceSounds = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    objects->WorldSounds = std::make_shared<SoundManager>(300, StoredPanMode());
    objects->ObjectSounds = std::make_shared<SoundManager>(300, StoredPanMode());
    objects->Music = std::make_shared<Sound>();

    objects->MenuOptions = std::make_shared<MenuScreenOptions>();
    objects->MenuOptions->MoveSound = "Menu/Click.ogg";
    objects->MenuOptions->ActivateSound = "Menu/Enter.ogg";
    objects->MenuOptions->EdgeSound = "Menu/Edge.ogg";
    // Only the main menu options reset the position on close; fields not set here keep the
    // MenuScreenOptions defaults.
    objects->MenuOptions->ResetPositionOnClose = true;
    objects->MenuOptions->SpeakCurrentItemOnOpen = true;

    objects->StoreInfoMenuOptions = std::make_shared<MenuScreenOptions>();
    objects->StoreInfoMenuOptions->OpenSound = "Menu/StoreInfoOpen.ogg";
    objects->StoreInfoMenuOptions->CloseSound = "Menu/StoreInfoClose.ogg";
    objects->StoreInfoMenuOptions->MoveSound = "Menu/StoreInfoClick.ogg";
    objects->StoreInfoMenuOptions->EdgeSound = "Menu/StoreInfoEdge.ogg";
    objects->StoreInfoMenuOptions->SpeakCurrentItemOnOpen = true;

    objects->ResultMenuOptions = std::make_shared<MenuScreenOptions>();
    objects->ResultMenuOptions->MoveSound = "Menu/StoreInfoClick.ogg";
    objects->ResultMenuOptions->EdgeSound = "Menu/StoreInfoEdge.ogg";
    objects->ResultMenuOptions->SpeakCurrentItemOnOpen = true;
    return objects;
}

// Every object is created on the first call of any accessor. The references returned stay valid
// until ResetForTests destroys the holder.
const SharedObjects& Objects() {
    auto& objects = Holder();
    if (!objects) objects = CreateObjects();
    return *objects;
}

struct PanSteps {
    float WorldPan;
    float WorldVolume;
    float ObjectPan;
    float ObjectVolume;
};

// The steps of a pan mode with the ball view off and on; null for a mode that has none.
const PanSteps* StepsFor(Sound::PanMode mode, bool ballView) {
    // In each pair, index 0 is for the ball view off and index 1 for it on.
    static const PanSteps normal[] = {{9.5f, 2, 9.5f, 3}, {12, 8, 12, 8}};
    static const PanSteps custom[] = {{5.2f, 2, 5.2f, 3}, {8, 5, 8, 5}};
    switch (mode) {
        case Sound::PanMode::Normal: return &normal[ballView ? 1 : 0];
        case Sound::PanMode::CustomFormula: return &custom[ballView ? 1 : 0];
    }
    // A mode without steps gets null, and ApplyPanMode then leaves the managers' pan and volume
    // steps as they were.
    return nullptr;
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

void Globals::ApplyPanMode(bool ballView) {
    SoundManager& world = *WorldSounds();
    SoundManager& objects = *ObjectSounds();
    // The mode is read now, so it can differ from the mode the managers were created with.
    if (const PanSteps* steps = StepsFor(StoredPanMode(), ballView)) {
        world.SetPanStep(steps->WorldPan);
        world.SetVolumeStep(steps->WorldVolume);
        objects.SetPanStep(steps->ObjectPan);
        objects.SetVolumeStep(steps->ObjectVolume);
    }
    // The distance and slot settings apply in every pan mode.
    world.SetMaxDistance(1000);
    world.SetSlotCleanFreaquency(2);
    objects.SetMaxDistance(1000);
    objects.SetSlotCleanFreaquency(2);
}

GamePointCounter& Globals::PointCounter() {
    auto& counter = PointCounterHolder();
    // Built on first use and kept until ResetForTests.
    if (!counter) counter = std::make_unique<GamePointCounter>();
    return *counter;
}

void Globals::ResetForTests() {
    // References returned earlier dangle after this, but shared_ptr copies held elsewhere keep
    // their objects alive.
    Holder().reset();
    PointCounterHolder().reset();
    // FormTheme and Game are cleared too, so each test starts with no theme and no game.
    FormTheme.reset();
    Game = nullptr;
}

}  // namespace vantorel
