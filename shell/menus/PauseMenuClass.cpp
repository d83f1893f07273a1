/*
 * Builds the paused-session menu. It first adds disabled info items, which depend on whether
 * practice is running, then the continue, options and abort items. RefreshTexts fills all six
 * texts from the language pack and the shared point counter, with each figure formatted by
 * NumberNotation's default rounding. Continue and abort both go through PopToSession. That call
 * pops the menu only when it is on top and returns the session screen below it; continue then
 * resumes the session, and abort marks it Lost.
 */
#include "shell/menus/PauseMenuClass.h"

#include <cstdint>
#include <memory>
#include <string>

#include "entities/notation/NumberNotation.h"
#include "framework/screens/ScreenStack.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/session/GameProcessClass.h"
#include "game/session/GameScreenClass.h"
#include "shell/forms/OptionsForm.h"

namespace vantorel {

namespace {

using wembric::LanguagePack;

// Formats a counter value with NumberNotation's default rounding for the info texts.
std::string Figure(int32_t value) {
    return wembric::NumberNotation::Format(value, wembric::NumberNotation::DefaultRounding);
}

}  // namespace

PauseMenuClass::PauseMenuClass(int32_t secondsLeft) : SecondsLeft(secondsLeft) {
    Options = Globals::MenuOptions();
    // All three info items are created even when not shown, so RefreshTexts can set every text
    // without checking the mode. The false argument makes them disabled.
    PracticeModeItem = std::make_shared<wembric::MenuItem>("", false);
    TimeToEndItem = std::make_shared<wembric::MenuItem>("", false);
    GameInfoItem = std::make_shared<wembric::MenuItem>("", false);
    // The mode is read once here, so the items shown never change while the menu lives.
    if (GameMode::IsPracticeRunning()) {
        Items.push_back(PracticeModeItem);
    } else {
        Items.push_back(TimeToEndItem);
        Items.push_back(GameInfoItem);
    }
    ContinueItem = AddItem("", true, true);
    ContinueItem->Clicked.Subscribe([this](wembric::MenuItem*) { continueGameOnClicked(); });
    EscapeItem = ContinueItem;
    OptionsItem = AddItem("");
    OptionsItem->Clicked.Subscribe([this](wembric::MenuItem*) { optionsOnClicked(); });
    AbortItem = AddItem("");
    AbortItem->Clicked.Subscribe([this](wembric::MenuItem*) { abortGameOnClicked(); });
    RefreshTexts();
}

std::string PauseMenuClass::Title() const { return GameUtils::GetTitleText("PauseMenuTitle"); }

void PauseMenuClass::OnActivated(bool pushed) {
    RefreshTexts();
    MenuScreen::OnActivated(pushed);
}

void PauseMenuClass::RefreshTexts() {
    const GamePointCounter& counter = Globals::PointCounter();
    PracticeModeItem->Text = LanguagePack::GetString("PauseMenuPracticeModeActive");
    // SecondsLeft is fixed at construction, so this text does not count down while the game is
    // paused.
    TimeToEndItem->Text = LanguagePack::GetString("PauseMenuTimeToEnd", std::to_string(SecondsLeft));
    GameInfoItem->Text = LanguagePack::GetString("PauseMenuGameInfo", Figure(counter.Points),
                                                 Figure(counter.ObjectHits), Figure(counter.DestroyedObjects),
                                                 Figure(counter.BallFloorHits), Figure(counter.BatHits));
    ContinueItem->Text = LanguagePack::GetString("PauseMenuContinueGame");
    OptionsItem->Text = LanguagePack::GetString("MainMenuOptions");
    AbortItem->Text = LanguagePack::GetString("PauseMenuAbortGame");
}

GameScreenClass* PauseMenuClass::PopToSession() {
    wembric::ScreenStack* stack = Stack;
    // Does nothing and returns null when the menu has no stack or another screen, such as the
    // options form, is on top.
    if (stack == nullptr || stack->Top().get() != this) return nullptr;
    stack->Pop();
    // dynamic_cast yields null when the screen below is not a GameScreenClass; both callers then
    // do nothing.
    return dynamic_cast<GameScreenClass*>(stack->Top().get());
}

void PauseMenuClass::continueGameOnClicked() {
    if (GameScreenClass* session = PopToSession()) session->Process->continueGame();
}

void PauseMenuClass::optionsOnClicked() { Stack->Push(std::make_shared<OptionsForm>(false)); }

void PauseMenuClass::abortGameOnClicked() {
    // The session stays paused: its end follows on the session screen's next frame.
    if (GameScreenClass* session = PopToSession()) session->Process->Ended = GameProcessClass::Lost;
}

}  // namespace vantorel
