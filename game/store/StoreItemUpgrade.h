// The two coin upgrades: each buys one more level, up to level 10, at a price that grows with the
// level (the game data computes it). Refusals: 2 at level 10 or more, 1 short of coins.
#pragma once

#include "game/storage/GameDataStorage.h"
#include "game/store/StoreItem.h"

namespace vantorel {

class StoreItemUpgrade : public StoreItem {
public:
    static constexpr int32_t TopLevel = GameDataStorage::UpgradeTopLevel;

    // "StoreItem" + Name + "Text" {level}.
    std::string ToString() const override;
    // "StoreButtonUpgradeMaxed" at the top level, else "StoreButtonUpgrade" {price in the notation}.
    std::string BuyButtonText() const override;
    bool Buy() override;
    int32_t RefusalCode() const override;

protected:
    // The level field this upgrade raises.
    virtual int32_t& LevelOf(GameDataStorage& data) const = 0;
    // Coins for the next level.
    virtual int32_t PriceOf(const GameDataStorage& data) const = 0;
};

// Faster recovery of the bat's force.
class StoreItemPowerRecoveringUpgrade final : public StoreItemUpgrade {
public:
    std::string Name() const override { return "PowerRecovering"; }

protected:
    int32_t& LevelOf(GameDataStorage& data) const override;
    int32_t PriceOf(const GameDataStorage& data) const override;
};

// A higher least number of objects in the room.
class StoreItemMinObjectIncreaseUpgrade final : public StoreItemUpgrade {
public:
    std::string Name() const override { return "MinObjectIncrease"; }

protected:
    int32_t& LevelOf(GameDataStorage& data) const override;
    int32_t PriceOf(const GameDataStorage& data) const override;
};

}  // namespace vantorel
