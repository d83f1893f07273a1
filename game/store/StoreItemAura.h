// The two auras of the profile, bought level by level with achievement points: the n-th level
// costs n points. The leader aura multiplies the points scored, the time aura adds session time.
// Refusal: 4 short of points. They have no key word and no information menu.
#pragma once

#include "game/store/StoreItem.h"

namespace vantorel {

class GameDataStorage;

class StoreItemAura : public StoreItem {
public:
    std::string Name() const override { return {}; }
    // "AuraUpgradeButton" {level + 1}.
    std::string BuyButtonText() const override;
    bool Buy() override;
    int32_t RefusalCode() const override;

    // Achievement points for the next level: level + 1 (wide, so a hand-edited level cannot wrap).
    int64_t Price() const;

protected:
    virtual int32_t& LevelOf(GameDataStorage& data) const = 0;
    // The aura's own count of points spent on it.
    virtual int32_t& PointsSpentOf(GameDataStorage& data) const = 0;
};

class StoreItemLeaderAura final : public StoreItemAura {
public:
    // "AuraLeaderText" {level, bonus percent}.
    std::string ToString() const override;

protected:
    int32_t& LevelOf(GameDataStorage& data) const override;
    int32_t& PointsSpentOf(GameDataStorage& data) const override;
};

class StoreItemTimeAura final : public StoreItemAura {
public:
    // "AuraTimeText" {level, extra seconds}.
    std::string ToString() const override;

protected:
    int32_t& LevelOf(GameDataStorage& data) const override;
    int32_t& PointsSpentOf(GameDataStorage& data) const override;
};

}  // namespace vantorel
