#include "shell/screens/ExitScreenClass.h"

#include <algorithm>

#include "framework/core/Game.h"
#include "framework/sound/Sound.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

void ExitScreenClass::Update(float) {
    wembric::Sound& music = *Globals::Music();
    music.SetVolume(std::max(0.0f, music.Volume - FadeStep));
    // The exit takes effect at the end of the frame; a frame that still comes saves no second time.
    if (exitRequested_ || music.Volume != 0) return;
    if (static_cast<int64_t>(Timer.ElapsedMilliseconds) <= ExitDelayMs) return;
    DataStorage::SaveGameData();
    Globals::Game->ExitRequested = true;
    exitRequested_ = true;
}

}  // namespace vantorel
