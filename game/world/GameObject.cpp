/*
 * Models one room object: the grid creates it, calls Hit with the ball's impact and, when its
 * strength runs out, calls Destroy, whose returned sound entry the grid keeps until it plays. The
 * loop slot started here is stopped in Destroy.
 */
#include "game/world/GameObject.h"

#include "framework/core/RandomSource.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/Globals.h"
#include "game/points/GamePointCounter.h"
#include "game/session/SessionSupport.h"
#include "game/world/DestroyedGameObject.h"

namespace vantorel {

using S = SessionSupport;

namespace {

// Strength a hit of this impact takes: a negative impact comes from a destructive ball.
int32_t StrengthLoss(int32_t impact) {
    // Impact 30 takes 2 and impact 7 takes 1; a destructive hit takes 100.
    if (impact < 0) return 100;
    if (impact >= 25) return 2;
    return impact > 0 ? 1 : 0;
}

}  // namespace

GameObject::GameObject(int32_t x, int32_t y, GameObjectType type, int32_t strength, int32_t bounceSoundCount)
    : X(x), Y(y), Strength(strength), BounceSoundCount(bounceSoundCount), Type(type) {
    LoopSlot = Globals::ObjectSounds()->Play2D("Objects/" + TypeName(type) + "/Loop.ogg", x, y, true, 0, 100, 100, 0,
                                               false);
}

GameObject::~GameObject() = default;

std::string GameObject::TypeName(GameObjectType type) {
    switch (type) {
        case GameObjectType::Closet: return "Closet";
        case GameObjectType::Dish: return "Dish";
        case GameObjectType::DishCloset: return "DishCloset";
        case GameObjectType::Glass: return "Glass";
        case GameObjectType::Lightbulb: return "Lightbulb";
        case GameObjectType::Mine: return "Mine";
        case GameObjectType::Radio: return "Radio";
        case GameObjectType::Television: return "Television";
    }
    // A value outside the listed kinds yields its number as text.
    return std::to_string(static_cast<int32_t>(type));
}

void GameObject::Hit(int32_t impact) {
    HitTimer.Restart();
    std::string sound = "Objects/" + TypeName(Type) + "/Bounce" +
                        std::to_string(wembric::RandomSource::Next(1, BounceSoundCount)) + ".ogg";
    S::PlayAt(sound, X, Y);
    Globals::PointCounter().OnObjectHit();
    Strength -= StrengthLoss(impact);
}

std::unique_ptr<DestroyedGameObject> GameObject::Destroy() {
    // The loop stops even when the caller then discards the destroy sound.
    if (LoopSlot) LoopSlot->Destroy(true);
    // The higher it stood, the longer it falls, a little faster per row near the top.
    int32_t delay = Y * (65 - (4 * Y) / 5);
    return std::make_unique<DestroyedGameObject>(X, "Objects/" + TypeName(Type) + "/Destroy.ogg", delay);
}

}  // namespace vantorel
