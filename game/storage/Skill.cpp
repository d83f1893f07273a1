/*
 * Reads a skill's per-level tables at its current level, clamps that level back into range, and
 * checks stored kind numbers.
 */
#include "game/storage/Skill.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vantorel {

int32_t Skill::AtLevel(std::span<const int32_t> table) const {
    // Level 1 reads index 0. Price uses the price table, which is one entry shorter, so at
    // MaxLevel it throws.
    if (Level < 1 || static_cast<std::size_t>(Level) > table.size()) {
        throw std::out_of_range("Skill level " + std::to_string(Level) + " is outside its table");
    }
    return table[static_cast<std::size_t>(Level - 1)];
}

int32_t Skill::Price() const { return AtLevel(prices_); }

int32_t Skill::CoolDown() const { return AtLevel(coolDowns_); }

void Skill::ClampLevel() { Level = std::clamp(Level, 1, MaxLevel()); }

bool Skill::IsKnownName(Names name) {
    auto number = static_cast<int32_t>(name);
    // This check relies on the kinds being numbered without gaps from 0 to 6; 7 or -1 count as
    // unknown.
    return number >= static_cast<int32_t>(Names::None) && number <= static_cast<int32_t>(Names::BallLeap);
}

}  // namespace vantorel
