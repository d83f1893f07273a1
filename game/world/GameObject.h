// GameObject: one object standing in a cell of the room (a closet, a dish, a glass...). It plays
// its looping sound at its cell on the object sounds for as long as it exists, loses strength when
// hit and, once destroyed, leaves a destroy sound that is heard when its fall ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Timers.h"

namespace wembric {
class SoundManagerSlot;
}

namespace vantorel {

class DestroyedGameObject;

class GameObject {
public:
    // The kinds; the name of each is also its sound folder under "Objects/".
    enum class GameObjectType : int32_t {
        Closet = 0,
        Dish = 1,
        DishCloset = 2,
        Glass = 3,
        Lightbulb = 4,
        Mine = 5,
        Radio = 6,
        Television = 7,
    };

    // An object of `type` at (x, y); starts its loop "Objects/<kind>/Loop.ogg" there.
    GameObject(int32_t x, int32_t y, GameObjectType type, int32_t strength, int32_t bounceSoundCount);
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Time since the object was created or last hit; after 30 s unhit it vanishes.
    wembric::DeltaBasedTimer HitTimer;
    // Its looping sound on the object sounds; null when the manager refused it.
    std::shared_ptr<wembric::SoundManagerSlot> LoopSlot;
    // Its cell: column and row.
    int32_t X = 0;
    int32_t Y = 0;
    // Hits it can still take; below 1 it is destroyed.
    int32_t Strength = 0;
    // How many bounce sounds its kind has ("Bounce1.ogg".."BounceN.ogg").
    int32_t BounceSoundCount = 1;
    // Its kind.
    GameObjectType Type = GameObjectType::Closet;

    // The kind's name, which is also its sound folder: "Closet", "Dish"...
    static std::string TypeName(GameObjectType type);

    // A hit of `impact`: restarts HitTimer, plays a bounce sound at the object, scores an object
    // hit and takes strength: 2 from impact 25 on, 1 for 1..24, none for 0, 100 when negative.
    void Hit(int32_t impact);
    // Stops the loop and gives the destroy sound that falls from the object's row to the floor.
    std::unique_ptr<DestroyedGameObject> Destroy();
    // Whether it is a mine (a GameObjectMine).
    bool IsMine() const { return Type == GameObjectType::Mine; }
};

}  // namespace vantorel
