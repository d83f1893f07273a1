// BallEffectPannel: the skill effects on one ball and the whole seconds each has left. Effects
// start at a throw (magnetism) or a bat hit (immateriality, super elasticity) and the room ticks
// them down once a second.
#pragma once

#include <cstdint>

namespace vantorel {

class BallEffectPannel {
public:
    // Seconds left of Destructive.
    int32_t DestructiveTime = 0;
    // Seconds left of Immaterial.
    int32_t ImmaterialityTime = 0;
    // Seconds left of SuperElastic.
    int32_t SuperElasticityTime = 0;
    // Seconds left of Magnetic.
    int32_t MagnetismTime = 0;
    // Every object the ball touches is destroyed.
    bool Destructive = false;
    // The ball passes through objects without bouncing.
    bool Immaterial = false;
    // Object bounces multiply the speeds; floor bounces are not capped.
    bool SuperElastic = false;
    // The ball is steered to the nearest object instead of flying.
    bool Magnetic = false;

    // One second passes: every running time loses 1; an effect whose time reaches 0 ends (the ends
    // of immateriality and super elasticity are heard).
    void Tick();
    // Destructive for at least `seconds`.
    void StartDestructive(int32_t seconds);
    // Immaterial (and destructive, on first start) for at least `seconds`.
    void StartImmateriality(int32_t seconds);
    // Magnetic (and destructive, on first start) for at least `seconds`.
    void StartMagnetism(int32_t seconds);
    // Super-elastic for at least `seconds`.
    void StartSuperElasticity(int32_t seconds);
};

}  // namespace vantorel
