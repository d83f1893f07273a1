// The game's own JSON records as the game loads them after decryption: the text read as the
// options and as the game data, repaired, its derived values (prices, bonuses, skill tables)
// computed as the menus and the session compute them, then written and read back. Text that is
// not a record is refused with GameJsonException; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "game/storage/GameDataStorage.h"
#include "game/storage/OptionsStorage.h"
#include "game/storage/SourceGenerationContext.h"
#include "game/stats/StatItemRules.h"

using namespace vantorel;

namespace {

void UseGameData(GameDataStorage& data) {
    data.PowerRecoveringPrice();
    data.MinObjectsOnField();
    data.MinObjectIncreasePrice();
    data.LeaderAuraBonus();
    data.TimeAuraBonus();
    data.GetAchievementPointsSpent();
    data.GetStatRewardsTotal();
    data.GetUnlockedSkills();
    for (Skill* skill : data.Skills()) {
        // The store asks for the next level's price only below the top level.
        if (skill->Level < skill->MaxLevel()) skill->Price();
        skill->CoolDown();
    }
    data.ShadowStrike.Range();
    data.Immateriality.AffectionTime();
    data.SuperElasticity.AffectionTime();
    data.objectSpawner.ObjectsQuantity();
    data.Magnetism.AffectionTime();
    data.BallLeap.Range();
    for (const SkillSlot& slot : data.SkillSlots) data.FindSkill(slot.SkillName);
    for (const StatItem* item : data.Stats.ToArray()) {
        StatItemRules::RewardRequirement(*item);
        StatItemRules::RewardIsAvailable(*item);
        StatItemRules::RewardPoints(item->RewardLevel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto text = wembric::fuzzing::Text(data, size);
    try {
        if (auto options = SourceGenerationContext::ReadOptions(text)) {
            options->Repair();
            SourceGenerationContext::ReadOptions(SourceGenerationContext::Write(*options));
        }
    } catch (const GameJsonException&) {
    }
    try {
        if (auto gameData = SourceGenerationContext::ReadGameData(text)) {
            gameData->Repair();
            UseGameData(*gameData);
            SourceGenerationContext::ReadGameData(SourceGenerationContext::Write(*gameData));
        }
    } catch (const GameJsonException&) {
    }
    return 0;
}
