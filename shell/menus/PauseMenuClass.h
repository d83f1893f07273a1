// The menu of a paused session, pushed over the session screen by the session's pause key (or by
// the loss of the window's focus). A normal session shows the seconds left and the session's
// figures, a practice session a note that it is practice; then come continue (also Escape, without
// the activation sound), the options and abandon. Continue resumes the session; abandon ends it as
// a lost game. The seconds left are those of the moment the session paused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class GameScreenClass;

class PauseMenuClass : public wembric::MenuScreen {
public:
    // The items of the running mode: four in practice, five otherwise.
    explicit PauseMenuClass(int32_t secondsLeft);

    // "PauseMenuTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Sets the item texts again, then speaks the title and the current item.
    void OnActivated(bool pushed) override;
    // The texts of all six items, shown or not, from the language pack and the point counter.
    void RefreshTexts();

    // The seconds left when the session paused.
    const int32_t SecondsLeft;

    // Shown only in practice; disabled.
    std::shared_ptr<wembric::MenuItem> PracticeModeItem;
    // Shown only outside practice; disabled.
    std::shared_ptr<wembric::MenuItem> TimeToEndItem;
    std::shared_ptr<wembric::MenuItem> GameInfoItem;
    // Always shown.
    std::shared_ptr<wembric::MenuItem> ContinueItem;
    std::shared_ptr<wembric::MenuItem> OptionsItem;
    std::shared_ptr<wembric::MenuItem> AbortItem;

private:
    void continueGameOnClicked();
    void optionsOnClicked();
    void abortGameOnClicked();
    // Pops the menu and gives back the session screen then on top, or null.
    GameScreenClass* PopToSession();
};

}  // namespace vantorel
