// Game1::ApplyPanMode: the stereo set-up of the two positional sound managers.
#include "framework/sound/SoundManager.h"
#include "game/storage/DataStorage.h"
#include "shell/Game1.h"
#include "shell/Globals.h"

namespace vantorel {

namespace {

struct PanSteps {
    float WorldPan;
    float WorldVolume;
    float ObjectPan;
    float ObjectVolume;
};

// The steps of a pan mode with the ball view off and on; null for a mode that has none.
const PanSteps* StepsFor(wembric::Sound::PanMode mode, bool ballView) {
    static const PanSteps normal[] = {{9.5f, 2, 9.5f, 3}, {12, 8, 12, 8}};
    static const PanSteps custom[] = {{5.2f, 2, 5.2f, 3}, {8, 5, 8, 5}};
    switch (mode) {
        case wembric::Sound::PanMode::Normal: return &normal[ballView ? 1 : 0];
        case wembric::Sound::PanMode::CustomFormula: return &custom[ballView ? 1 : 0];
    }
    return nullptr;
}

}  // namespace

void Game1::ApplyPanMode(bool ballView) {
    wembric::SoundManager& world = *Globals::WorldSounds();
    wembric::SoundManager& objects = *Globals::ObjectSounds();
    auto mode = DataStorage::Options ? DataStorage::Options->PanMode : OptionsStorage().PanMode;
    if (const PanSteps* steps = StepsFor(mode, ballView)) {
        world.SetPanStep(steps->WorldPan);
        world.SetVolumeStep(steps->WorldVolume);
        objects.SetPanStep(steps->ObjectPan);
        objects.SetVolumeStep(steps->ObjectVolume);
    }
    world.SetMaxDistance(1000);
    world.SetSlotCleanFreaquency(2);
    objects.SetMaxDistance(1000);
    objects.SetSlotCleanFreaquency(2);
}

}  // namespace vantorel
