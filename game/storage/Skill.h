// The stored part of the six skills: each keeps the player's progress (Level, Unlocked, the
// achievement points spent on it) beside its fixed tables (prices of further levels, cooldown of
// each level and its effect values). Only Level, Unlocked and AchievementPointsSpent are stored.
// Every table lookup by level relies on 1 <= Level <= MaxLevel(); ClampLevel restores it after a
// load of a hand-edited file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantorel {

class Skill {
public:
    // The kind of a skill, of its effect and of a slot's content; stored as its number.
    enum class Names : int32_t {
        None = 0,
        ShadowStrike = 1,
        Immateriality = 2,
        SuperElasticity = 3,
        ObjectSpawner = 4,
        Magnetism = 5,
        BallLeap = 6,
    };

    virtual ~Skill() = default;

    // Current level, 1..MaxLevel(); 1 in a new skill.
    int32_t Level = 1;
    // Achievement points paid for this skill's levels.
    int32_t AchievementPointsSpent = 0;
    // Bought in the store.
    bool Unlocked = false;

    Names Kind() const { return kind_; }
    // Achievement points to go from level i to i + 1, at index i - 1 (MaxLevel - 1 entries).
    std::span<const int32_t> Prices() const { return prices_; }
    // Cooldown in seconds of level i, at index i - 1 (MaxLevel entries).
    std::span<const int32_t> CoolDowns() const { return coolDowns_; }
    // Number of levels.
    int32_t MaxLevel() const { return static_cast<int32_t>(coolDowns_.size()); }
    // Price of the next level; only defined below MaxLevel (std::out_of_range otherwise).
    int32_t Price() const;
    // Cooldown in seconds of the current level.
    int32_t CoolDown() const;
    // Brings Level back into 1..MaxLevel().
    void ClampLevel();

    // Whether the number names one of the six skills or None.
    static bool IsKnownName(Names name);

protected:
    Skill(Names kind, std::span<const int32_t> prices, std::span<const int32_t> coolDowns)
        : kind_(kind), prices_(prices), coolDowns_(coolDowns) {}
    Skill(const Skill&) = default;
    Skill& operator=(const Skill&) = default;

    // The entry of a per-level table at the current level.
    int32_t AtLevel(std::span<const int32_t> table) const;

private:
    Names kind_;
    std::span<const int32_t> prices_;
    std::span<const int32_t> coolDowns_;
};

class SkillShadowStrike : public Skill {
public:
    static constexpr std::array<int32_t, 4> PriceTable{2, 4, 8, 12};
    static constexpr std::array<int32_t, 5> CoolDownTable{35, 35, 35, 30, 25};
    // Rows the projectile travels, by level.
    static constexpr std::array<int32_t, 5> Ranges{15, 20, 25, 30, 40};
    // Objects the projectile can hit, by level.
    static constexpr std::array<int32_t, 5> ObjectAffects{1, 2, 3, 4, 5};

    SkillShadowStrike() : Skill(Names::ShadowStrike, PriceTable, CoolDownTable) {}
    int32_t Range() const { return AtLevel(Ranges); }
};

class SkillImmateriality : public Skill {
public:
    static constexpr std::array<int32_t, 2> PriceTable{12, 24};
    static constexpr std::array<int32_t, 3> CoolDownTable{240, 210, 180};
    // Seconds the effect lasts on a ball, by level.
    static constexpr std::array<int32_t, 3> AffectionTimes{5, 10, 20};

    SkillImmateriality() : Skill(Names::Immateriality, PriceTable, CoolDownTable) {}
    int32_t AffectionTime() const { return AtLevel(AffectionTimes); }
};

class SkillSuperElasticity : public Skill {
public:
    static constexpr std::array<int32_t, 3> PriceTable{5, 15, 30};
    static constexpr std::array<int32_t, 4> CoolDownTable{300, 270, 240, 180};
    static constexpr std::array<int32_t, 4> AffectionTimes{3, 6, 12, 24};

    SkillSuperElasticity() : Skill(Names::SuperElasticity, PriceTable, CoolDownTable) {}
    int32_t AffectionTime() const { return AtLevel(AffectionTimes); }
};

class SkillObjectSpawner : public Skill {
public:
    static constexpr std::array<int32_t, 3> PriceTable{5, 9, 18};
    static constexpr std::array<int32_t, 4> CoolDownTable{300, 270, 240, 210};
    // Objects spawned at once, by level.
    static constexpr std::array<int32_t, 4> ObjectsQuantities{5, 12, 20, 30};

    SkillObjectSpawner() : Skill(Names::ObjectSpawner, PriceTable, CoolDownTable) {}
    int32_t ObjectsQuantity() const { return AtLevel(ObjectsQuantities); }
};

class SkillMagnetism : public Skill {
public:
    static constexpr std::array<int32_t, 3> PriceTable{10, 18, 35};
    static constexpr std::array<int32_t, 4> CoolDownTable{360, 360, 360, 300};
    static constexpr std::array<int32_t, 4> AffectionTimes{2, 4, 6, 9};

    SkillMagnetism() : Skill(Names::Magnetism, PriceTable, CoolDownTable) {}
    int32_t AffectionTime() const { return AtLevel(AffectionTimes); }
};

class SkillBallLeap : public Skill {
public:
    static constexpr std::array<int32_t, 3> PriceTable{5, 8, 15};
    static constexpr std::array<int32_t, 4> CoolDownTable{60, 50, 40, 30};
    // Largest distance in cells between the player and the ball at which a leap can start.
    static constexpr std::array<int32_t, 4> Ranges{6, 9, 14, 20};

    SkillBallLeap() : Skill(Names::BallLeap, PriceTable, CoolDownTable) {}
    int32_t Range() const { return AtLevel(Ranges); }
};

}  // namespace vantorel
