// The options form: every stored option of the game on five pages (general, sound, behaviour,
// recording, keys) and a close button that Escape clicks. A change takes effect at once in the
// stored options and, where it has an immediate effect, in the running sound, speech and stereo
// settings; the options are written whenever the form leaves the screen stack. Opened from the
// main menu it also offers, each behind a yes/no question, to wipe the saved game, to reset the
// options (the program restarts) and to reset the key configuration; from the pause menu it
// does not.
//
// The labels are language-pack texts set again whenever the form comes back to the top, so a
// language chosen in the language menu shows at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/forms/AudioForm.h"
#include "game/storage/OptionsStorage.h"

namespace wembric {
class ButtonControl;
class CheckboxControl;
class ListControl;
class SliderControl;
class TabControl;
class TabPage;
}  // namespace wembric

namespace vantorel {

class OptionsForm : public wembric::AudioForm {
public:
    // The page of the system-voice checkbox exists only on Windows, where that voice does.
#if defined(_WIN32)
    static constexpr bool ShowsPrefereSapi = true;
#else
    static constexpr bool ShowsPrefereSapi = false;
#endif
    // MaximumVolume with the over-maximum checkbox checked, and without it.
    static constexpr float OverMaximumVolume = 200;
    static constexpr float NormalMaximumVolume = 100;

    // Builds every control with its value from the stored options; `fromMainMenu` adds the three
    // resets.
    explicit OptionsForm(bool fromMainMenu);

    const bool FromMainMenu;

    std::shared_ptr<wembric::TabControl> Tabs;
    std::shared_ptr<wembric::TabPage> GeneralPage;
    std::shared_ptr<wembric::TabPage> SoundPage;
    std::shared_ptr<wembric::TabPage> BehaviourPage;
    std::shared_ptr<wembric::TabPage> RecordingPage;
    std::shared_ptr<wembric::TabPage> KeysPage;

    std::shared_ptr<wembric::ButtonControl> SelectLanguage;
    std::shared_ptr<wembric::ButtonControl> LearnSounds;
    std::shared_ptr<wembric::ListControl> NotationList;
    std::shared_ptr<wembric::CheckboxControl> DisplayTitleHints;
    // Made on every system; placed on the general page only on Windows.
    std::shared_ptr<wembric::CheckboxControl> PrefereSapi;
    std::shared_ptr<wembric::CheckboxControl> CheckForUpdatesOnStartup;
    std::shared_ptr<wembric::ButtonControl> CheckForUpdates;
    // The three resets: null when opened from the pause menu.
    std::shared_ptr<wembric::ButtonControl> WipeSave;
    std::shared_ptr<wembric::ButtonControl> ResetOptions;
    std::shared_ptr<wembric::ButtonControl> ResetKeyConfig;

    std::shared_ptr<wembric::SliderControl> GameVolume;
    std::shared_ptr<wembric::SliderControl> MusicVolume;
    std::shared_ptr<wembric::CheckboxControl> AllowOverMaxVolume;
    std::shared_ptr<wembric::ButtonControl> ChangeBallLoopSound;
    std::shared_ptr<wembric::ListControl> ModeChange;

    std::shared_ptr<wembric::CheckboxControl> AllowPlayObjectNotify;
    std::shared_ptr<wembric::CheckboxControl> PlayBatHitSuccessSound;
    std::shared_ptr<wembric::CheckboxControl> SaveCharacterView;
    std::shared_ptr<wembric::CheckboxControl> ShowResultMenu;
    std::shared_ptr<wembric::CheckboxControl> ShowRewardAvailableDialog;
    std::shared_ptr<wembric::CheckboxControl> PauseWhenWindowLostFocus;
    std::shared_ptr<wembric::CheckboxControl> ShowUpdateCheckErrorOnStartup;

    std::shared_ptr<wembric::CheckboxControl> AutosaveRecording;
    std::shared_ptr<wembric::CheckboxControl> RecordingCancellation;

    std::shared_ptr<wembric::ButtonControl> ConfigureKeys;
    std::shared_ptr<wembric::ButtonControl> Close;

    // "OptionsScreenTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // The labels in the current language, then the speech of every form.
    void OnActivated(bool pushed) override;
    // Return, Space and keypad Enter do nothing on the two lists, which have no click; otherwise
    // the form's keys.
    void Update(float ms) override;
    // Focuses the first control when asked to, then writes the options.
    void OnClosed(bool closed) override;

    // Page titles and every label from the language pack; new item texts for the two lists,
    // whose selection stays.
    void RefreshTexts();

private:
    // A control and the language-pack key of its label.
    struct Label {
        std::shared_ptr<wembric::AudioFormControl> Control;
        std::string TextKey;
    };

    void BuildGeneralPage();
    void BuildSoundPage();
    void BuildBehaviourPage();
    void BuildRecordingPage();
    void BuildKeysPage();

    std::shared_ptr<wembric::ButtonControl> MakeButton(const std::string& name, const std::string& textKey,
                                                       void (OptionsForm::*handler)());
    // A checkbox that stores its state in an option and does nothing else.
    std::shared_ptr<wembric::CheckboxControl> MakeCheckbox(const std::string& name, const std::string& textKey,
                                                           bool OptionsStorage::*option);
    std::shared_ptr<wembric::SliderControl> MakeVolumeSlider(const std::string& name, const std::string& textKey,
                                                             float value, void (OptionsForm::*handler)(double));
    // Asks the question of `questionKey`; "YesOrNoScreenYes" runs the action.
    void Ask(const std::string& questionKey, void (OptionsForm::*action)());

    void musicVolumeOnValueChanged(double value);
    void gameVolumeOnValueChanged(double value);
    void allowOverMaxVolumeOnCheckChanged(bool checked);
    void selectLanguageOnClicked();
    void learnSoundsOnClicked();
    void changeBallLoopSoundOnClicked();
    void modeChangeOnIndexChanged(int index);
    void prefereSapiOnCheckChanged(bool checked);
    void checkForUpdatesOnClick();
    void configureKeysOnClick();
    void wipeSaveOnClick();
    void wipeSave();
    void resetOptionsOnClick();
    void resetOptions();
    void resetKeyConfigOnClick();
    void resetKeyConfiguration();
    void closeOnClick();

    std::vector<Label> labels_;
};

}  // namespace vantorel
