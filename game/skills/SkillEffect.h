// What the activation of a skill hands to the session: the kind and the effect value(s) of the
// level it was used at. The shadow strike carries two values (range, then objects it can hit);
// every other skill one (seconds on a ball, objects spawned, or the leap's reach).
#pragma once

#include <cstdint>
#include <vector>

#include "game/storage/Skill.h"

namespace vantorel {

struct SkillEffect {
    Skill::Names Kind = Skill::Names::None;
    std::vector<int32_t> Values;

    bool operator==(const SkillEffect&) const = default;
};

}  // namespace vantorel
