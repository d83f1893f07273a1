// OptionsStorage: the player's options as stored in "userData/settings.dat". Every property is a
// plain value; the constructor sets the defaults. Declaration order is the stored order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/sound/Sound.h"

namespace vantorel {

class OptionsStorage {
public:
    static constexpr std::string_view DefaultBallLoopSound = "BallLoop1.ogg";

    float MusicVolume = 20;
    float GameVolume = 50;
    // Upper bound of the two volume sliders: 100 or 200.
    float MaximumVolume = 100;
    bool AllowPlayObjectNotifySounds = true;
    bool DesplayTitleHints = true;
    bool ShowResultMenu = true;
    bool ShowRewardAvailableDialog = true;
    bool FirstLaunch = true;
    bool PauseWhenWindowLostFocus = true;
    // File name of the language pack without extension; empty until the player picks one.
    std::string LanguagePackName;
    // The looping sound of a ball, a file under "Ball/".
    std::string BallLoopSound{DefaultBallLoopSound};
    wembric::Sound::PanMode PanMode = wembric::Sound::PanMode::Normal;
    // The chosen number notation, -1 for none.
    int32_t NumberNotationIndex = -1;
    bool CheckForUpdatesOnStartup = true;
    bool ShowUpdateCheckErrorOnStartup = true;
    bool PrefereSapi = false;
    bool PlayBatHitSuccessSound = false;
    bool RecordGame = false;
    bool RecordingCancellation = true;
    bool AutosaveRecording = false;
    bool SaveCharacterView = false;
    bool CharacterViewEnabled = false;
    bool ObjectMapAnnounceObjectType = true;
    bool ObjectMapObjectMovingModeEnabled = false;

    // The notation chooser's change callback: stores the chosen index.
    void NumberNotationIndexChangingCallback(int index);

    // Makes a loaded record safe to use: the two options used as file names keep their defaults
    // unless they hold a plain file name (no folders, no "..", no control characters).
    void Repair();

    // Whether a text is a plain file name that cannot leave the folder it is joined to.
    static bool IsPlainFileName(std::string_view name);
};

}  // namespace vantorel
