/*
 * Keeps the timed skill effects of one ball: each start method raises a flag and keeps the longer
 * of the running and the new time, and Tick counts all four down, ending each effect whose time
 * reaches zero.
 */
#include "game/world/BallEffectPannel.h"

#include <algorithm>

#include "game/session/SessionSupport.h"

namespace vantorel {

using S = SessionSupport;

namespace {

// Counts a running time down; returns whether this tick ended the effect.
bool CountDown(int32_t& seconds, bool& active) {
    // A time counts down even while its flag is off, and never goes below 0.
    if (seconds > 0) --seconds;
    // An effect started with 0 seconds ends on the next tick.
    if (!active || seconds != 0) return false;
    active = false;
    return true;
}

}  // namespace

void BallEffectPannel::Tick() {
    CountDown(DestructiveTime, Destructive);
    CountDown(MagnetismTime, Magnetic);
    if (CountDown(ImmaterialityTime, Immaterial)) S::Play(S::WorldSounds(), "Skills/ImmaterialityEffectOff.ogg");
    if (CountDown(SuperElasticityTime, SuperElastic)) S::Play(S::WorldSounds(), "Skills/SuperElasticityEffectOff.ogg");
}

void BallEffectPannel::StartDestructive(int32_t seconds) {
    Destructive = true;
    DestructiveTime = std::max(DestructiveTime, seconds);
}

void BallEffectPannel::StartImmateriality(int32_t seconds) {
    if (!Immaterial) {
        Immaterial = true;
        // Destructive time is set only on the first start, so renewing a running immateriality
        // does not extend destructiveness.
        StartDestructive(seconds);
        S::Play(S::WorldSounds(), "Skills/ImmaterialityEffectOn.ogg");
    }
    ImmaterialityTime = std::max(ImmaterialityTime, seconds);
}

void BallEffectPannel::StartMagnetism(int32_t seconds) {
    if (!Magnetic) {
        Magnetic = true;
        StartDestructive(seconds);
        S::Play(S::WorldSounds(), "Skills/BallMagnet.ogg");
    }
    MagnetismTime = std::max(MagnetismTime, seconds);
}

void BallEffectPannel::StartSuperElasticity(int32_t seconds) {
    if (!SuperElastic) {
        SuperElastic = true;
        S::Play(S::WorldSounds(), "Skills/SuperElasticityEffectOn.ogg");
    }
    SuperElasticityTime = std::max(SuperElasticityTime, seconds);
}

}  // namespace vantorel
