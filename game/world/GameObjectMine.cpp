#include "game/world/GameObjectMine.h"

#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/points/GamePointCounter.h"
#include "game/session/SessionSupport.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {

using S = SessionSupport;

GameObjectMine::GameObjectMine(int32_t x, int32_t y, GameObjectGrid& grid)
    : GameObject(x, y, GameObjectType::Mine, 3, 1), Grid(&grid) {}

void GameObjectMine::Explode(int32_t index) {
    // Removing the mine ends this object, so what the explosion needs is taken first.
    GameObjectGrid& grid = *Grid;
    const int32_t x = X;
    const int32_t y = Y;
    grid.RemoveObject(index, false);
    Globals::PointCounter().OnObjectDestroyed();
    S::PlayAt("Objects/Mine/Explode.ogg", x, y);
    // Each removal (a chain may take many cells) starts the scan again; cells before the first
    // one in reach were out of reach, so the objects are still taken in list order.
    for (std::size_t at = 0; at < grid.OccupiedCells.size();) {
        GameObjectGridCell* cell = grid.OccupiedCells[at];
        if (GameUtils::GetDistance(x, y, cell->Object->X, cell->Y) > GameObjectGrid::ExplosionDistance) {
            ++at;
            continue;
        }
        GameObject& target = *cell->Object;
        target.Hit(0);
        if (target.IsMine()) static_cast<GameObjectMine&>(target).Explode(static_cast<int32_t>(at));
        else grid.DestroyObject(static_cast<int32_t>(at));
        at = 0;
    }
}

}  // namespace vantorel
