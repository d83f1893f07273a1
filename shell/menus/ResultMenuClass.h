// The menu after a session that ran out of time: the session's points and the coins it earned.
// The session screen makes it once and pushes it when the session's end is over; its texts are set
// when it comes to the top, so they show the final figures. Either item closes it through the
// close callback (which pops it); Escape does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace vantorel {

class ResultMenuClass : public wembric::MenuScreen {
public:
    // Runs with the activated item; it is expected to pop the menu.
    using CloseHandler = std::function<void(wembric::MenuItem*)>;

    // Two items in the result menu options.
    explicit ResultMenuClass(CloseHandler closeCallback);

    // "GameResultScreenTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // Sets the item texts again, then speaks the title and the current item.
    void OnActivated(bool pushed) override;
    // The points and reward coins of the shared point counter.
    void RefreshTexts();

    const CloseHandler CloseCallback;
    std::shared_ptr<wembric::MenuItem> PointsItem;
    std::shared_ptr<wembric::MenuItem> CoinsItem;

private:
    void onClick(wembric::MenuItem* item);
};

}  // namespace vantorel
