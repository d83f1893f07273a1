// The logo at every start: the logo sound plays once at the game volume while, when the options
// ask for it, an update check runs. Return fades the logo out. Once the logo is silent the screen
// waits for the check: a failure is told only when the options ask for it, an offered update is
// put as a question, and then (after the notice of key shortcuts lost in the merge, when there
// was one) the logo screen gives way to the main menu.
#pragma once

#include <memory>

#include "framework/screens/Screen.h"
#include "shared/updater/Task.h"
#include "shared/updater/Updater.h"

namespace wembric {
class Sound;
}  // namespace wembric

namespace vantorel {

class LogoScreen : public wembric::Screen {
public:
    static constexpr const char* LogoFile = "Menu/Logo.ogg";
    // The fade after Return, in volume units a second (2 a frame at 120 frames a second).
    static constexpr float FadeUnitsPerSecond = 240;

    // Starts the update check when the options ask for it, then plays the logo once.
    LogoScreen();
    ~LogoScreen() override;

    // The logo, at the game volume.
    std::unique_ptr<wembric::Sound> LogoSound;
    // Made only when the options ask for the check at start.
    std::shared_ptr<tarnovia::Updater> Updater;
    // The running check; not valid without the check at start.
    tarnovia::Task<tarnovia::UpdateCheckResult> CheckTask;
    // Volume units taken off the logo each frame while fading.
    float FadeStep = 0;
    // Set by Return.
    bool Fading = false;

    // Fades, stops the silent logo, waits for the check once the logo is over, and starts the fade
    // on Return.
    void Update(float ms) override;
    // Whether the logo's channel still plays.
    bool LogoPlaying() const;

private:
    void checkUpdateTask();
    void checkResult();
    void closeLogoScreen();
    void startUpdate();
};

}  // namespace vantorel
