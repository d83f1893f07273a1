// GameObjectGrid: the room of one game session. 220 cells (the even columns 0..20 by the even
// rows 8..46) hold its objects; it also holds the balls in flight, the shadow-strike projectiles
// and the destroy sounds still waiting to be heard. Once a frame it keeps the room filled, ticks
// the balls' skill effects every second, moves every ball and resolves its contact with an object,
// lets objects nobody hit for 30 s vanish, plays the destroy sounds whose fall is over and moves
// the projectiles. It answers the session's bat swings and catches.
//
// The session creates one at its start and drops it at its end (and then clears the sound
// managers, which stops the loops still playing). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/Timers.h"
#include "game/skills/SkillEffect.h"
#include "game/world/Ball.h"
#include "game/world/DestroyedGameObject.h"
#include "game/world/GameObject.h"
#include "game/world/Projectile.h"

namespace vantorel {

// One cell of the room; the grid owns it and the object in it.
struct GameObjectGridCell {
    // Column: 0, 2, ..., 20.
    int32_t X = 0;
    // Row: 8, 10, ..., 46.
    int32_t Y = 0;
    // The object standing here, or null.
    std::unique_ptr<GameObject> Object;
};

class GameObjectGrid {
public:
    static constexpr int32_t CellCount = 220;
    // Objects vanish after this long without a hit (while a ball flies).
    static constexpr int32_t VanishMilliseconds = 30000;
    // The once-a-second spawn stops at this many objects.
    static constexpr int32_t MaximumObjects = 75;
    // Reach of a mine's explosion.
    static constexpr int32_t ExplosionDistance = 6;

    // An empty room: every cell free, the type bag filled (with a mine when it is bought).
    GameObjectGrid();
    ~GameObjectGrid();
    GameObjectGrid(const GameObjectGrid&) = delete;
    GameObjectGrid& operator=(const GameObjectGrid&) = delete;

    // Cells without an object.
    std::vector<GameObjectGridCell*> FreeCells;
    // Cells holding an object, in the order they were filled.
    std::vector<GameObjectGridCell*> OccupiedCells;
    // Destroy sounds still waiting.
    std::vector<std::unique_ptr<DestroyedGameObject>> DestroyedGameObjects;
    // Projectiles in flight.
    std::vector<std::unique_ptr<Projectile>> Projectiles;
    // Balls in flight, in throw order.
    std::vector<std::unique_ptr<Ball>> Balls;
    // The weighted bag of object numbers spawning draws from (0..6 three times, 7 once with the mine).
    std::vector<int32_t> TypeBag;
    // The one-second tick.
    wembric::DeltaBasedTimer TickTimer;

    // Empties the room (objects go silently) and refills the bag and the free cells.
    void Reset();
    // Once a frame: minimum objects, the one-second tick, balls and their contacts, vanishing,
    // destroy sounds and projectiles, in this order.
    void Update();
    // A thrown ball at (x, y) with its speeds and the skill effect of the throw, if any.
    void AddBall(int32_t x, int32_t y, int32_t verticalSpeed, int32_t horizontalSpeed,
                 const std::optional<SkillEffect>& effect);
    // A bat swing from (x, y): the first ball in reach is hit and the idle swings end; a swing that
    // reaches no ball is fined. Returns whether a ball was hit.
    bool TryBatHit(int32_t x, int32_t y, double force, int32_t direction, const std::optional<SkillEffect>& effect);
    // Catches the first ball within 2 columns and 2 rows of (x, y). Returns whether one was caught.
    bool TryCatch(int32_t x, int32_t y);
    // Places `count` objects in random free cells (fewer when the room fills up).
    void SpawnObjects(int32_t count);
    // Fires the shadow strike from (x, y); the effect holds its range, then its hits.
    void StartShadowStrike(int32_t x, int32_t y, const SkillEffect& effect);
    // The first occupied cell nearest to (x, y) by truncated distance; null when no object stands.
    GameObjectGridCell* GetNearestOccupiedCell(int32_t x, int32_t y);
    // Removes the object at `index` of OccupiedCells; with the destroy sound it is heard falling,
    // without it the object vanishes silently.
    void RemoveObject(int32_t index, bool withDestroySound);
    // Destroys the object at `index` of OccupiedCells: removed with its destroy sound and scored.
    void DestroyObject(int32_t index);
    // The index in OccupiedCells of the cell holding `object`, or -1.
    int32_t IndexOf(const GameObject* object) const;
    // An object for a bag value at (x, y); null for a value outside 0..7.
    std::unique_ptr<GameObject> CreateObject(int32_t x, int32_t y, int32_t bagValue);
    // Stops the tick, the objects' hit timers, the balls' step timers and the waiting destroy
    // sounds; projectiles keep their timers.
    void Pause();
    // Runs the timers Pause stopped again.
    void Resume();

private:
    void SetPaused(bool paused);
    void UpdateBall(Ball& ball);
    void UpdateDestroySounds();
    void UpdateProjectiles();

    std::vector<std::unique_ptr<GameObjectGridCell>> cells_;
};

}  // namespace vantorel
