// Ball: one ball in flight in the room. It moves one cell at a time on two independent step
// clocks whose period shrinks as its speeds grow; gravity takes one unit of vertical speed per
// vertical step; the floor, the ceiling and the walls bounce it, the room's objects bounce it and
// the bat changes its speeds. Its looping sound follows it with a pitch that rises with its row.
//
// Coordinates: columns grow to the right (a ball flies on 0..19), rows grow upward (0 the floor,
// 50 the highest row; the ceiling lies above it). The grid owns its balls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/Timers.h"
#include "game/skills/SkillEffect.h"
#include "game/world/BallEffectPannel.h"

namespace wembric {
class SoundManagerSlot;
}

namespace vantorel {

class GameObjectGrid;
struct GameObjectGridCell;

class Ball {
public:
    // Rows: 0 is the floor, Ceiling the highest row a ball reaches.
    static constexpr int32_t Ceiling = 50;
    // Columns a flying ball may stand in: 0..RightWall - 1.
    static constexpr int32_t RightWall = 20;

    // A ball at (x, y) with its speeds in `grid`; starts its loop on the world sounds. A magnetism
    // effect makes it magnetic (and counts a skill use); other effects are ignored here.
    Ball(int32_t x, int32_t y, int32_t verticalSpeed, int32_t horizontalSpeed, GameObjectGrid& grid,
         const std::optional<SkillEffect>& effect);
    ~Ball();
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;

    // Time since the last vertical step.
    wembric::DeltaBasedTimer VerticalTimer;
    // Time since the last horizontal step.
    wembric::DeltaBasedTimer HorizontalTimer;
    // The ball's looping sound on the world sounds; null when the manager refused it.
    std::shared_ptr<wembric::SoundManagerSlot> LoopSlot;
    // The ball loop option the loop was started with.
    std::string LoopSoundName;
    // The skill effects on this ball.
    BallEffectPannel EffectPannel;
    // The room.
    GameObjectGrid* Grid;
    // The cell a magnetised ball is steered to, or null.
    GameObjectGridCell* MagnetTarget = nullptr;
    // Column.
    int32_t X = 0;
    // Row.
    int32_t Y = 0;
    // Milliseconds between vertical steps.
    int32_t VerticalInterval = 0;
    // Positive: rows it will still climb; zero or negative: falling.
    int32_t VerticalSpeed = 0;
    // Milliseconds between horizontal steps; 0 until the horizontal speed is first non-zero.
    int32_t HorizontalInterval = 0;
    // Positive: moves right; negative: moves left; 0: no horizontal motion.
    int32_t HorizontalSpeed = 0;
    // The pitch the loop plays at, following the row smoothly.
    float SmoothedPitch = 0;
    // Floor bounces since the ball was thrown or last hit by the bat.
    int32_t FloorBounces = 0;

    // Once a frame: pitch, step intervals, the magnet's target, the two steps and the loop option.
    void Update();
    // The ball stands in an occupied cell: plays a bounce and turns the ball back unless it is
    // immaterial. Returns the impact for the object: the sum of both speeds before the bounce,
    // or -1 when the ball is destructive.
    int32_t BounceOffObject();
    // A bat swing by a player at (playerX, playerY) with `force` (0..250) in `direction` (0 left,
    // 1 up, 2 right). Out of reach (more than 4 columns or 3 rows away) changes nothing and gives
    // false; otherwise the ball takes new speeds and the effect of immateriality or super
    // elasticity.
    bool TryBatHit(int32_t playerX, int32_t playerY, double force, int32_t direction,
                   const std::optional<SkillEffect>& effect);
    // Multiplies the horizontal speed by `horizontal` (products above 40 become 40) and the
    // vertical speed by `vertical` (above 50 become 50).
    void MultiplySpeeds(int32_t horizontal, int32_t vertical);
    // The pitch for the current row: 60 on the floor, 200 at row 50.
    float TargetPitch() const;

private:
    void UpdatePitch();
    void UpdateIntervals();
    void StepHorizontal();
    void StepVertical();
    void UpdateLoopSound();
    void ApplySuperElasticity();
    void StartLoop();
    bool SteerToMagnetTarget();
    void BounceOffWall(int32_t wallX);
    void BounceOffFloor();
    void BounceOffCeiling();
};

}  // namespace vantorel
