// The refund of every achievement point spent on auras and skill levels, for 100 coins. Buying
// asks a yes/no question first; only the yes answer takes the coins and refunds. Refusals: 5 when
// nothing is spent, then 1 short of coins.
#pragma once

#include "game/store/StoreItem.h"

namespace vantorel {

class StoreItemResetAchievementPoints final : public StoreItem {
public:
    static constexpr int32_t Price = 100;

    std::string ToString() const override;
    std::string Name() const override { return "ResetAchievementPoints"; }
    // "StoreButtonReset" {100}.
    std::string BuyButtonText() const override;
    // After the checks: "Menu/Enter.ogg" and a message box on the game's screen stack asking
    // "StoreItemResetAchievementPointsQuestion", with a yes button that runs performReset and the
    // no button as its cancel button. True once it is shown; nothing is bought yet.
    bool Buy() override;
    int32_t RefusalCode() const override;

    // The yes answer: 100 coins, every spent point back, "Menu/StoreBuy.ogg", save. Nothing spoken.
    static void performReset();
};

}  // namespace vantorel
