// The once-only coin entries: the jump and catch features, the mine object and the six skills.
// Each is bought once for a fixed price. Refusals: its own "already bought" code first (3 for the
// features, 8 for the mine, 7 for a skill), then 1 short of coins.
#pragma once

#include "game/storage/Skill.h"
#include "game/store/StoreItem.h"

namespace vantorel {

class GameDataStorage;

class StoreItemUnlock : public StoreItem {
public:
    // "StoreItem" + Name + "Text".
    std::string ToString() const override;
    // The owned text once bought, else "StoreButtonUnlock" {price}.
    std::string BuyButtonText() const override;
    bool Buy() override;
    int32_t RefusalCode() const override;

    int32_t Price() const { return price_; }

protected:
    StoreItemUnlock(int32_t price, int32_t ownedCode, const char* ownedButtonKey)
        : price_(price), ownedCode_(ownedCode), ownedButtonKey_(ownedButtonKey) {}

    // The flag a purchase sets.
    virtual bool& OwnedFlag(GameDataStorage& data) const = 0;

private:
    int32_t price_;
    int32_t ownedCode_;
    const char* ownedButtonKey_;
};

class StoreItemJumpFeature final : public StoreItemUnlock {
public:
    StoreItemJumpFeature() : StoreItemUnlock(100, 3, "StoreButtonUnlockUnlocked") {}
    std::string Name() const override { return "JumpFeature"; }

protected:
    bool& OwnedFlag(GameDataStorage& data) const override;
};

class StoreItemBallCatchFeature final : public StoreItemUnlock {
public:
    StoreItemBallCatchFeature() : StoreItemUnlock(150, 3, "StoreButtonUnlockUnlocked") {}
    std::string Name() const override { return "BallCatchFeature"; }

protected:
    bool& OwnedFlag(GameDataStorage& data) const override;
};

class StoreItemMineObject final : public StoreItemUnlock {
public:
    StoreItemMineObject() : StoreItemUnlock(4500, 8, "StoreButtonUnlockObjectUnlocked") {}
    std::string Name() const override { return "MineObject"; }

protected:
    bool& OwnedFlag(GameDataStorage& data) const override;
};

// A skill of the store: buying it unlocks the skill of that kind in the game data.
class StoreItemSkill : public StoreItemUnlock {
public:
    // "Skill" + the skill's enumerator name.
    std::string Name() const override;

protected:
    StoreItemSkill(Skill::Names kind, int32_t price)
        : StoreItemUnlock(price, 7, "StoreButtonUnlockSkillUnlocked"), kind_(kind) {}
    bool& OwnedFlag(GameDataStorage& data) const override;

private:
    Skill::Names kind_;
};

class StoreItemSkillShadowStrike final : public StoreItemSkill {
public:
    StoreItemSkillShadowStrike() : StoreItemSkill(Skill::Names::ShadowStrike, 750) {}
};

class StoreItemSkillImmateriality final : public StoreItemSkill {
public:
    StoreItemSkillImmateriality() : StoreItemSkill(Skill::Names::Immateriality, 8500) {}
};

class StoreItemSkillSuperElasticity final : public StoreItemSkill {
public:
    StoreItemSkillSuperElasticity() : StoreItemSkill(Skill::Names::SuperElasticity, 6250) {}
};

class StoreItemSkillObjectSpawner final : public StoreItemSkill {
public:
    StoreItemSkillObjectSpawner() : StoreItemSkill(Skill::Names::ObjectSpawner, 1800) {}
};

class StoreItemSkillMagnetism final : public StoreItemSkill {
public:
    StoreItemSkillMagnetism() : StoreItemSkill(Skill::Names::Magnetism, 20000) {}
};

class StoreItemSkillBallLeap final : public StoreItemSkill {
public:
    StoreItemSkillBallLeap() : StoreItemSkill(Skill::Names::BallLeap, 2150) {}
};

}  // namespace vantorel
