/*
 * Moves one ball frame by frame: Update smooths the loop's pitch, derives both step intervals from
 * the speeds, then takes at most one horizontal and one vertical step, each of which may bounce
 * the ball off a wall, the ceiling or the floor. The grid calls BounceOffObject when the ball
 * stands in an occupied cell and TryBatHit on a swing. The effect panel's flags change how these
 * react, and a magnetic ball steers toward the nearest object instead of flying.
 */
#include "game/world/Ball.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/RandomSource.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/Globals.h"
#include "game/points/GamePointCounter.h"
#include "game/session/SessionSupport.h"
#include "game/storage/OptionsStorage.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {

using S = SessionSupport;

using wembric::RandomSource;

namespace {

// Pitch of the loop on the floor and at the highest row.
constexpr float LowestPitch = 60;
constexpr float HighestPitch = 200;
// Share of the distance to the target pitch the loop moves each frame.
constexpr float PitchSmoothing = 0.25F;
// Shortest step interval in milliseconds.
constexpr int32_t ShortestInterval = 15;
// Floor bounces send the ball up with a third of its speed, within these bounds.
constexpr int32_t FloorBounceLowest = 4;
constexpr int32_t FloorBounceHighest = 12;
// A wall sends the ball back with at least this horizontal speed.
constexpr int32_t WallBounceLowest = 4;
// The largest speeds a multiplication gives.
constexpr int32_t HorizontalSpeedCap = 40;
constexpr int32_t VerticalSpeedCap = 50;
// Reach of the bat from the player.
constexpr int32_t BatReachColumns = 4;
constexpr int32_t BatReachRows = 3;

// Rounds toward zero, so dividing a negative speed keeps its sign: -7 / 1.6 gives -4.
int32_t Truncated(double value) { return static_cast<int32_t>(std::trunc(value)); }

int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

int32_t FirstValue(const SkillEffect& effect) { return effect.Values.empty() ? 0 : effect.Values.front(); }

void PlayBounce(int32_t x, int32_t y) {
    S::PlayAt("Ball/BallBounce" + std::to_string(RandomSource::Next(1, 4)) + ".ogg", x, y);
}

}  // namespace

Ball::Ball(int32_t x, int32_t y, int32_t verticalSpeed, int32_t horizontalSpeed, GameObjectGrid& grid,
           const std::optional<SkillEffect>& effect)
    : Grid(&grid), X(x), Y(y), VerticalSpeed(verticalSpeed), HorizontalSpeed(horizontalSpeed) {
    LoopSoundName = S::Options().BallLoopSound;
    StartLoop();
    // Starting the smoothing at the target keeps the loop from gliding up from 0 on the first
    // frames.
    SmoothedPitch = TargetPitch();
    if (effect && effect->Kind == Skill::Names::Magnetism) {
        EffectPannel.StartMagnetism(FirstValue(*effect));
        S::CountSkillUse();
    }
}

Ball::~Ball() = default;

float Ball::TargetPitch() const { return static_cast<float>(Y) * 2.8F + LowestPitch; }

void Ball::StartLoop() {
    LoopSlot = Globals::WorldSounds()->Play2D("Ball/" + LoopSoundName, X, Y, true, 0, TargetPitch(), 100, 0, false);
}

void Ball::Update() {
    UpdatePitch();
    UpdateIntervals();
    // The cell outlives its object, so a target whose object is gone is dropped and a new nearest
    // one is chosen at the next step.
    if (MagnetTarget && !MagnetTarget->Object) MagnetTarget = nullptr;
    StepHorizontal();
    StepVertical();
    UpdateLoopSound();
}

void Ball::UpdatePitch() {
    float target = TargetPitch();
    // Only one of these two lines changes the value; each closes a quarter of the gap: from 60
    // toward 200 it goes to 95, then 121.25.
    if (target > SmoothedPitch) SmoothedPitch += (target - SmoothedPitch) * PitchSmoothing;
    if (SmoothedPitch > target) SmoothedPitch -= (SmoothedPitch - target) * PitchSmoothing;
    SmoothedPitch = std::clamp(SmoothedPitch, LowestPitch, HighestPitch);
    if (!LoopSlot) return;
    // Two decimals, half to even (the default rounding mode).
    LoopSlot->SetPitch(static_cast<float>(std::nearbyint(static_cast<double>(SmoothedPitch) * 100) / 100));
    LoopSlot->UpdateCoordinates(static_cast<float>(X), static_cast<float>(Y), false);
}

void Ball::UpdateIntervals() {
    // Speed 5 gives 120 - 35 = 85 ms; from speed 15 on it stays at 15 ms. A zero speed keeps the
    // last interval.
    if (HorizontalSpeed != 0) HorizontalInterval = std::max(ShortestInterval, 120 - 7 * std::abs(HorizontalSpeed));
    // Rising steps shrink by 3 ms per unit and falling ones by 5: speed 10 gives 70 ms, speed -10
    // gives 50 ms.
    int32_t perUnit = VerticalSpeed >= 0 ? 3 : 5;
    VerticalInterval = std::max(ShortestInterval, 100 - perUnit * std::abs(VerticalSpeed));
}

bool Ball::SteerToMagnetTarget() {
    if (!EffectPannel.Magnetic) return false;
    if (!MagnetTarget) MagnetTarget = Grid->GetNearestOccupiedCell(X, Y);
    // With the room emptied (a chain of explosions) the ball flies on until an object appears.
    return MagnetTarget != nullptr;
}

void Ball::StepHorizontal() {
    if (HorizontalTimer.WholeMilliseconds() < HorizontalInterval) return;
    HorizontalTimer.Restart();
    if (SteerToMagnetTarget()) {
        // Signed distance: its sign is the direction, its size sets the step interval.
        HorizontalSpeed = MagnetTarget->X - X;
        // One column per step; at the target column the sign is 0 and the ball stays.
        X += Sign(HorizontalSpeed);
        return;
    }
    if (HorizontalSpeed < 0) {
        --X;
        // The speed may lose a unit toward zero each step, so sideways motion dies out unless
        // renewed.
        HorizontalSpeed += RandomSource::Next(0, 1);
        if (X < 0) BounceOffWall(0);
    } else if (HorizontalSpeed > 0) {
        ++X;
        HorizontalSpeed -= RandomSource::Next(0, 1);
        if (X >= RightWall) BounceOffWall(RightWall - 1);
    }
}

void Ball::BounceOffWall(int32_t wallX) {
    X = wallX;
    PlayBounce(X, Y);
    // Left wall with vertical 7 and horizontal -9: half 4, away (7 + 4) / 3 = 3, vertical -trunc(7
    // / 1.4) = -5, horizontal max(3, 4) = 4.
    int32_t half = std::abs(HorizontalSpeed) / 2;
    int32_t vertical = VerticalSpeed;
    // A rising ball turns to fall and a falling one to rise, each losing some of its speed.
    int32_t away = (std::abs(vertical) + half) / 3;
    VerticalSpeed = -Truncated(vertical / (vertical >= 0 ? 1.4 : 1.6));
    HorizontalSpeed = wallX == 0 ? std::max(away, WallBounceLowest) : std::min(-away, -WallBounceLowest);
}

void Ball::StepVertical() {
    // The vertical step needs strictly more than its interval.
    if (VerticalTimer.WholeMilliseconds() <= VerticalInterval) return;
    VerticalTimer.Restart();
    if (SteerToMagnetTarget()) {
        VerticalSpeed = MagnetTarget->Y - Y;
        Y += Sign(VerticalSpeed);
        return;
    }
    // Gravity comes before the move, so a speed of 1 turns to 0 and still climbs this step; the
    // fall starts once it goes negative.
    --VerticalSpeed;
    if (VerticalSpeed >= 0) {
        ++Y;
        if (Y > Ceiling) BounceOffCeiling();
        return;
    }
    --Y;
    // A falling ball without sideways speed may get a random start, and a moving one may gain a
    // unit away from zero.
    if (HorizontalSpeed == 0) HorizontalSpeed = RandomSource::Next(-1, 1);
    if (HorizontalSpeed < 0) HorizontalSpeed -= RandomSource::Next(0, 1);
    else if (HorizontalSpeed > 0) HorizontalSpeed += RandomSource::Next(0, 1);
    if (Y < 0) BounceOffFloor();
}

void Ball::BounceOffCeiling() {
    Globals::PointCounter().OnCeilingBounce();
    S::Play(S::WorldSounds(), "Bonuses/Bonus2.ogg");
    Y = Ceiling;
    // Reached only while rising, so the speed is at least 0: 13 turns into -10.
    VerticalSpeed = -Truncated(VerticalSpeed / 1.3);
}

void Ball::BounceOffFloor() {
    // Heard on the row below the floor.
    PlayBounce(X, -1);
    Globals::PointCounter().OnFloorBounce();
    ++FloorBounces;
    Y = 0;
    // A fall at -30 rebounds with 10; -60 gives 20, capped to 12 unless super-elastic; -6 gives 2,
    // raised to 4.
    VerticalSpeed = std::abs(VerticalSpeed) / 3;
    if (VerticalSpeed > FloorBounceHighest && !EffectPannel.SuperElastic) VerticalSpeed = FloorBounceHighest;
    VerticalSpeed = std::max(VerticalSpeed, FloorBounceLowest);
}

int32_t Ball::BounceOffObject() {
    int32_t impact = EffectPannel.Destructive ? -1 : std::abs(VerticalSpeed) + std::abs(HorizontalSpeed);
    PlayBounce(X, Y);
    // The ball keeps its cell and speeds and flies through; the grid still hits the object.
    if (EffectPannel.Immaterial) return impact;
    if (VerticalSpeed >= 0) {
        // The ball steps back out of the cell: rising 12 turns into -8, and small speeds become at
        // least -5.
        --Y;
        VerticalSpeed = std::min(-Truncated(VerticalSpeed / 1.5), -5);
    } else {
        ++Y;
        VerticalSpeed = std::max(-Truncated(VerticalSpeed / 1.5) + RandomSource::Next(1, 3), 5);
    }
    if (HorizontalSpeed < 0) {
        ++X;
        // The speed reverses and shrinks by 1.3, at least 3 away from the object: -9 becomes 6.
        HorizontalSpeed = std::max(-Truncated(HorizontalSpeed / 1.3), 3);
    } else if (HorizontalSpeed > 0) {
        --X;
        HorizontalSpeed = std::min(-Truncated(HorizontalSpeed / 1.3), -3);
    } else {
        // Side 0 steps left with speed -3, side 2 right with speed 3; side 1 leaves the ball
        // without sideways motion.
        int32_t side = RandomSource::Next(0, 2);
        if (side != 1) {
            X += side - 1;
            HorizontalSpeed = 3 * (side - 1);
        }
    }
    ApplySuperElasticity();
    return impact;
}

void Ball::ApplySuperElasticity() {
    if (EffectPannel.SuperElastic) MultiplySpeeds(2, 3);
}

void Ball::MultiplySpeeds(int32_t horizontal, int32_t vertical) {
    // Products are formed in 64 bits; only the upper bound applies, so a leftward -15 doubled
    // stays -30.
    HorizontalSpeed = static_cast<int32_t>(std::min<int64_t>(int64_t{HorizontalSpeed} * horizontal, HorizontalSpeedCap));
    VerticalSpeed = static_cast<int32_t>(std::min<int64_t>(int64_t{VerticalSpeed} * vertical, VerticalSpeedCap));
}

bool Ball::TryBatHit(int32_t playerX, int32_t playerY, double force, int32_t direction,
                     const std::optional<SkillEffect>& effect) {
    if (std::abs(playerX - X) > BatReachColumns || std::abs(playerY - Y) > BatReachRows) return false;
    S::PlayAt("Ball/BallHit" + std::to_string(RandomSource::Next(1, 2)) + ".ogg", X, Y);
    Globals::PointCounter().OnBatHit();
    if (direction == 1) {
        // Up: force 120 gives vertical 20, replacing the old vertical speed.
        HorizontalSpeed /= 2;
        VerticalSpeed = Truncated(force / 6);
    } else {
        // Before any floor bounce a side swing sets both speeds (force 120: 10 across, 6 up);
        // after one it gives 4 across and adds 15 upward.
        if (FloorBounces == 0) {
            HorizontalSpeed = Truncated(force / 12);
            VerticalSpeed = Truncated(force / 20);
        } else {
            HorizontalSpeed = Truncated(force / 30);
            VerticalSpeed += Truncated(force * 0.125);
        }
        if (direction == 0) HorizontalSpeed = -HorizontalSpeed;
    }
    if (effect && effect->Kind == Skill::Names::Immateriality) {
        EffectPannel.StartImmateriality(FirstValue(*effect));
        S::CountSkillUse();
    } else if (effect && effect->Kind == Skill::Names::SuperElasticity) {
        EffectPannel.StartSuperElasticity(FirstValue(*effect));
        S::CountSkillUse();
    }
    FloorBounces = 0;
    return true;
}

void Ball::UpdateLoopSound() {
    const std::string& chosen = S::Options().BallLoopSound;
    // Checked each frame, so a changed loop option swaps the sound at once, restarted at the
    // current row's pitch.
    if (chosen == LoopSoundName) return;
    if (LoopSlot) LoopSlot->Destroy(true);
    LoopSoundName = chosen;
    StartLoop();
}

}  // namespace vantorel
