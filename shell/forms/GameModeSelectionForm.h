// The form the main menu opens before a game: the mode (normal or practice), whether the session is
// recorded, start and back. Start makes the chosen mode current, builds and starts a session screen
// and pushes it over the form; when the session and its closing screens have left the stack the
// form closes itself without a word, so the player is back in the main menu. The record option is
// saved, when it was changed, on start or on back.
#pragma once

#include <memory>
#include <string>

#include "framework/forms/AudioForm.h"

namespace wembric {
class ButtonControl;
class CheckboxControl;
class ListControl;
}  // namespace wembric

namespace vantorel {

class GameModeSelectionForm : public wembric::AudioForm {
public:
    // List index of each mode.
    static constexpr int32_t NormalModeIndex = 0;
    static constexpr int32_t PracticeModeIndex = 1;

    // Builds the four controls; the modes list is focused first and the checkbox shows the stored
    // record option.
    GameModeSelectionForm();

    // "ModeSelectionFormTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Pushed: the title and the focused control are spoken. Uncovered again (the session is over):
    // the form pops itself at once, saying nothing.
    void OnActivated(bool pushed) override;
    // The controls' texts from the language pack.
    void RefreshTexts();

    std::shared_ptr<wembric::ListControl> Modes;
    std::shared_ptr<wembric::CheckboxControl> RecordGame;
    std::shared_ptr<wembric::ButtonControl> Start;
    std::shared_ptr<wembric::ButtonControl> Back;
    // The record checkbox changed the options while the form was open.
    bool OptionsChanged = false;

private:
    void modesClicked();
    void recordGameCheckChanged(bool checked);
    void startClicked();
    void backClicked();
    void close();
};

}  // namespace vantorel
