// Projectile: a shot that climbs one row at a time from where it was fired and destroys the
// objects it reaches (the shadow strike), until its range or its budget of hits is spent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Timers.h"

namespace wembric {
class SoundManagerSlot;
}

namespace vantorel {

class GameObjectGrid;

class Projectile {
public:
    // A shot at (x, y) flying `range` rows, one every `interval` ms, able to hit `hits` objects.
    // A non-empty loopSound plays once on the object sounds and follows the shot.
    Projectile(int32_t x, int32_t y, int32_t range, int32_t interval, int32_t hits, const std::string& loopSound,
               std::vector<std::string> hitSounds, GameObjectGrid& grid);
    ~Projectile();
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

    // Sounds of a hit, one chosen at random; may be empty.
    std::vector<std::string> HitSounds;
    // Time since the last step; it is never paused, so a shot steps at once after a pause.
    wembric::DeltaBasedTimer Timer;
    // The shot's sound, or null.
    std::shared_ptr<wembric::SoundManagerSlot> LoopSlot;
    // The room.
    GameObjectGrid* Grid;
    int32_t X = 0;
    int32_t Y = 0;
    // Rows still to fly.
    int32_t Range = 0;
    // Milliseconds per row.
    int32_t Interval = 0;
    // Objects it can still hit.
    int32_t HitsLeft = 0;
    // Range or hits spent; the grid removes it.
    bool Finished = false;

    // One row up when its interval has passed, then hits (and destroys) the objects in that row
    // within one column; a mine explodes and ends the step.
    void Update();
};

}  // namespace vantorel
