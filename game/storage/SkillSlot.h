// The stored part of a skill slot: which skill it holds (None when empty) and its number 1..10.
// The recharge state (ChargeTime, Charging) lives only for the run and is never stored.
#pragma once

#include <cstdint>

#include "game/storage/Skill.h"

namespace vantorel {

class SkillSlot {
public:
    // A slot of the given number, empty and ready.
    explicit SkillSlot(int32_t number = 0) : Number(number) {}

    // The skill in the slot; None when empty.
    Skill::Names SkillName = Skill::Names::None;
    // Slot number, 1..10 in the game data.
    int32_t Number;
    // Seconds of cooldown left.
    int32_t ChargeTime = 0;
    // Recharging; the slot cannot be selected.
    bool Charging = false;
};

}  // namespace vantorel
