// The refund of every achievement point spent on auras and skill levels, for 100 coins. Buying
// asks a yes/no question first; only the yes answer takes the coins and refunds. Refusals: 5 when
// nothing is spent, then 1 short of coins.
#pragma once

#include <functional>

#include "game/store/StoreItem.h"

namespace vantorel {

class StoreItemResetAchievementPoints final : public StoreItem {
public:
    static constexpr int32_t Price = 100;

    // Shows a question with a yes and a no button (the no button also taken by Escape); yes runs
    // the given action after the question has closed, no changes nothing. The store form passes
    // one that pushes a message box onto the game's screen stack.
    using AskYesNo = std::function<void(const std::string& text, const std::string& yesText,
                                        const std::string& noText, std::function<void()> onYes)>;

    // std::invalid_argument without a way to ask.
    explicit StoreItemResetAchievementPoints(AskYesNo askYesNo);

    std::string ToString() const override;
    std::string Name() const override { return "ResetAchievementPoints"; }
    // "StoreButtonReset" {100}.
    std::string BuyButtonText() const override;
    // After the checks: "Menu/Enter.ogg" and the question "StoreItemResetAchievementPointsQuestion";
    // true once it is shown, nothing bought yet.
    bool Buy() override;
    int32_t RefusalCode() const override;

    // The yes answer: 100 coins, every spent point back, "Menu/StoreBuy.ogg", save. Nothing spoken.
    static void performReset();

private:
    AskYesNo askYesNo_;
};

}  // namespace vantorel
