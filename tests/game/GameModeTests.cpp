/*
 * Checks the two fixed GameMode instances: Normal records games, scores points, counts statistics
 * and applies fines, while Practice is untimed and plays a hit cue but does none of those.
 */
#include "game/modes/GameMode.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(GameModeTest, TheTwoModesCarryTheirFlags) {
    const GameMode& normal = GameMode::Normal;
    const GameMode& practice = GameMode::Practice;
    EXPECT_TRUE(normal.Recordable && normal.ScoresPoints && normal.CountsStatistics && normal.AppliesFines);
    EXPECT_FALSE(normal.Untimed || normal.PracticeHitCue);
    EXPECT_TRUE(practice.Untimed && practice.PracticeHitCue);
    EXPECT_FALSE(practice.Recordable || practice.ScoresPoints || practice.CountsStatistics ||
                 practice.AppliesFines);
}

TEST(GameModeTest, OnlyThePracticeInstanceCountsAsPractice) {
    EXPECT_EQ(GameMode::Current, nullptr);
    EXPECT_FALSE(GameMode::IsPracticeRunning());
    // IsPracticeRunning compares the Current pointer with the Practice instance by address, so a
    // copy with identical flags does not count.
    GameMode copy = GameMode::Practice;
    GameMode::Current = &copy;
    EXPECT_FALSE(GameMode::IsPracticeRunning());
    GameMode::Current = &GameMode::Practice;
    EXPECT_TRUE(GameMode::IsPracticeRunning());
    GameMode::Current = nullptr;
}

}  // namespace
}  // namespace vantorel
