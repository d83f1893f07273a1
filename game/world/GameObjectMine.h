// GameObjectMine: the object that explodes instead of breaking. Its explosion removes it, destroys
// every object within distance 6, and sets off the mines among them in turn.
#pragma once

#include <cstdint>

#include "game/world/GameObject.h"

namespace vantorel {

class GameObjectGrid;

class GameObjectMine : public GameObject {
public:
    // A mine of strength 3 at (x, y) in `grid`.
    GameObjectMine(int32_t x, int32_t y, GameObjectGrid& grid);

    // The room, which its explosion changes.
    GameObjectGrid* Grid;

    // Explodes the mine standing at `index` of the grid's OccupiedCells (this mine): it vanishes
    // without a destroy sound, counts as destroyed, plays "Objects/Mine/Explode.ogg" and hits and
    // destroys everything within distance 6; the mines among them explode too.
    void Explode(int32_t index);
};

}  // namespace vantorel
